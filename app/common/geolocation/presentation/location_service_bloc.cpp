#include "app/common/geolocation/presentation/location_service_bloc.h"

namespace korvane {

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
