#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"

namespace korvane {

QCoro::Task<HostDeviceState> fetchHostDeviceState(std::shared_ptr<IHostDeviceDataBusRepository> repository)
{
    const HostDeviceSettings settings = co_await repository->fetchSettings();
    QList<Bda> devices = co_await repository->fetchBoundedDevices();
    co_return HostDeviceState(settings, std::move(devices));
}

QCoro::Task<HostDeviceChange> changeHostDeviceState(
    std::shared_ptr<IHostDeviceDataBusRepository> repository, HostDeviceState state)
{
    co_await repository->saveSettings(state.settings());
    co_await repository->clearBoundedDevices();
    for (const Bda& bda : state.boundedDevices()) {
        co_await repository->boundDevice(bda);
    }
    HostDeviceChange change;
    change.readBack = co_await fetchHostDeviceState(repository);
    change.saved = change.readBack == state;
    co_return change;
}

QCoro::Task<HostDeviceState> resetHostBoundedDevices(std::shared_ptr<IHostDeviceDataBusRepository> repository)
{
    co_await repository->clearBoundedDevices();
    co_return co_await fetchHostDeviceState(repository);
}

} // namespace korvane
