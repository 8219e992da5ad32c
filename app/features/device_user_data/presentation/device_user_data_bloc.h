#pragma once

#include "base/bloc/bloc.h"
#include "app/features/device_user_data/domain/i_device_user_data_repository.h"

#include <QStringList>

#include <memory>
#include <variant>

namespace korvane {

// Loads the whole store.
struct LoadDeviceUserData {};
// Stores one record.
struct UpdateDeviceUserData {
    DeviceUserData userData;
};
using DeviceUserDataEvent = std::variant<LoadDeviceUserData, UpdateDeviceUserData>;

struct DeviceUserDataNotLoaded {};
struct DeviceUserDataUpdating {};
// The whole store and the keys whose records changed (every key after a load, the saved key
// after an update).
struct DeviceUserDataUpdated {
    DeviceUserDataMap userData;
    QStringList changedKeys;
};
struct DeviceUserDataUpdateError {};
using DeviceUserDataState
    = std::variant<DeviceUserDataNotLoaded, DeviceUserDataUpdating, DeviceUserDataUpdated, DeviceUserDataUpdateError>;

// The state's type name ("DeviceUserDataUpdated", …).
QString stateName(const DeviceUserDataState& state);

// The local device names for the screens. Events are handled concurrently as they arrive;
// failures are reported through FailureHandler and end in DeviceUserDataUpdateError.
class DeviceUserDataBloc : public Bloc<DeviceUserDataEvent, DeviceUserDataState> {
public:
    explicit DeviceUserDataBloc(std::shared_ptr<IDeviceUserDataRepository> repository);

private:
    QCoro::Task<> onLoad();
    QCoro::Task<> onUpdate(DeviceUserData userData);

    std::shared_ptr<IDeviceUserDataRepository> m_repository;
};

} // namespace korvane
