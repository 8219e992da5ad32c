#pragma once

#include "app/features/host_device_data_bus/domain/i_host_device_data_bus_repository.h"

#include <memory>

namespace korvane {

// The sequences of requests that read or change a gateway's whole state, shared by the
// settings page and the command-line tool. Each request is awaited before the next; a failure
// stops the sequence where it happened (nothing is retried or rolled back).

// Reads the settings, then the bound sensors.
QCoro::Task<HostDeviceState> fetchHostDeviceState(std::shared_ptr<IHostDeviceDataBusRepository> repository);

// What a change did. A gateway answers a request it does not carry out (a value it does not
// support, a bind with every slot taken) as it answers any other, so only the state read back
// tells whether the change was saved.
struct HostDeviceChange {
    // the gateway's state read back after the change
    HostDeviceState readBack;
    // whether it holds what was asked: the same mode, baud rate and slave id and the same bound
    // sensors in the same order
    bool saved = false;
};

// Saves the settings, clears the bound sensors, binds each sensor of `state` in list order and
// reads the gateway's state back.
QCoro::Task<HostDeviceChange> changeHostDeviceState(
    std::shared_ptr<IHostDeviceDataBusRepository> repository, HostDeviceState state);

// Clears the bound sensors and gives the state read back afterwards.
QCoro::Task<HostDeviceState> resetHostBoundedDevices(std::shared_ptr<IHostDeviceDataBusRepository> repository);

} // namespace korvane
