/*
 * Turns load and update events into a run of states: updating first, then either the full map with
 * its changed keys or an error. Both handlers wait on the repository in between, so the states of
 * overlapping events can interleave. A failure is reported before the error state goes out.
 */
#include "app/features/device_user_data/presentation/device_user_data_bloc.h"

#include "app/common/errors/error_handlers.h"

namespace korvane {

QString stateName(const DeviceUserDataState& state)
{
    // Indexed by the variant's position, so the order must match the alternatives of
    // DeviceUserDataState: index 2 gives "DeviceUserDataUpdated".
    static const char* const names[]
        = {"DeviceUserDataNotLoaded", "DeviceUserDataUpdating", "DeviceUserDataUpdated", "DeviceUserDataUpdateError"};
    return QString::fromLatin1(names[state.index()]);
}

DeviceUserDataBloc::DeviceUserDataBloc(std::shared_ptr<IDeviceUserDataRepository> repository)
    : Bloc(DeviceUserDataNotLoaded{})
    , m_repository(std::move(repository))
{
    on<LoadDeviceUserData>([this](LoadDeviceUserData) { return onLoad(); });
    on<UpdateDeviceUserData>([this](UpdateDeviceUserData event) { return onUpdate(std::move(event.userData)); });
}

QCoro::Task<> DeviceUserDataBloc::onLoad()
{
    emit(DeviceUserDataUpdating{});
    try {
        DeviceUserDataMap loaded = co_await m_repository->loadDeviceUserData();
        // Read before loaded is moved into the state.
        QStringList keys = loaded.keys();
        emit(DeviceUserDataUpdated{std::move(loaded), std::move(keys)});
    } catch (const Failure& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(DeviceUserDataUpdateError{});
    }
}

QCoro::Task<> DeviceUserDataBloc::onUpdate(DeviceUserData userData)
{
    emit(DeviceUserDataUpdating{});
    try {
        // Kept before userData is moved away, since the final state names only this key as
        // changed.
        const QString changedKey = userData.deviceKey;
        co_await m_repository->saveDeviceUserData(std::move(userData));
        DeviceUserDataMap loaded = co_await m_repository->loadDeviceUserData();
        emit(DeviceUserDataUpdated{std::move(loaded), QStringList{changedKey}});
    } catch (const Failure& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(DeviceUserDataUpdateError{});
    }
}

} // namespace korvane
