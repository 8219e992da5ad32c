/*
 * Answers each CheckLocationService by awaiting the location service and emitting enabled or
 * disabled. The state is as of the last check, because nothing here follows later changes.
 */
#include "app/common/geolocation/presentation/location_service_bloc.h"

namespace korvane {

QString stateName(const LocationServiceState& state)
{
    // Indexed by the variant's index(), so the order must match LocationServiceState.
    static const char* const names[] = {"LocationServiceInitial", "LocationServiceEnabled", "LocationServiceDisabled"};
    return QString::fromLatin1(names[state.index()]);
}

LocationServiceBloc::LocationServiceBloc(std::shared_ptr<LocationService> location)
    : Bloc(LocationServiceInitial{})
    , m_location(std::move(location))
{
    on<CheckLocationService>([this](CheckLocationService) -> QCoro::Task<> {
        const bool enabled = co_await m_location->serviceEnabled();
        if (enabled) {
            emit(LocationServiceEnabled{});
        } else {
            emit(LocationServiceDisabled{});
        }
    });
}

} // namespace korvane
