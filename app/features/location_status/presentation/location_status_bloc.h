#pragma once

#include "base/bloc/bloc.h"
#include "app/features/location_status/domain/location_status_repository.h"

#include <QString>

#include <memory>
#include <variant>

namespace korvane {

struct CheckLocationStatus {};
struct LocationStatusChanged {
    bool enabled;
};
struct EnableLocation {};
using LocationStatusEvent = std::variant<CheckLocationStatus, LocationStatusChanged, EnableLocation>;

struct LocationStatusBlocInitial {
    bool operator==(const LocationStatusBlocInitial&) const = default;
};
struct LocationStatusEnabled {
    bool operator==(const LocationStatusEnabled&) const = default;
};
struct LocationStatusDisabled {
    bool operator==(const LocationStatusDisabled&) const = default;
};
struct LocationStatusError {
    bool operator==(const LocationStatusError&) const = default;
};
using LocationStatusState
    = std::variant<LocationStatusBlocInitial, LocationStatusEnabled, LocationStatusDisabled, LocationStatusError>;

QString stateName(const LocationStatusState& state);

// Follows the system's location service: every change from the stream, one-shot checks (a
// failing check gives LocationStatusError and one failure report), and the way to the settings.
class LocationStatusBloc final : public Bloc<LocationStatusEvent, LocationStatusState> {
public:
    explicit LocationStatusBloc(std::shared_ptr<ILocationStatusRepository> repository);

    // Cancels the status subscription, then closes.
    QCoro::Task<> close();

private:
    std::shared_ptr<ILocationStatusRepository> m_repository;
    Subscription m_statusSubscription;
};

} // namespace korvane
