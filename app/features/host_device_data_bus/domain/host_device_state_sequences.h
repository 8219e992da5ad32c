#pragma once

#include "app/features/host_device_data_bus/domain/i_host_device_data_bus_repository.h"

#include <QStringList>

#include <exception>
#include <memory>

namespace korvane {

// The sequences of requests that read or change a gateway's whole state, shared by the
// settings page and the command-line tool. Each request is awaited before the next; a failure
// stops the sequence where it happened (nothing is retried or rolled back).

// How what a gateway holds differs from what was asked of it.
struct HostDeviceStateDifference {
    bool baudRate = false;
    bool mode = false;
    bool slaveId = false;
    // asked for and not bound, in the asked order
    QList<Bda> notBound;
    // bound and not asked for, in the gateway's order
    QList<Bda> notAsked;
    // the same sensors are bound, in another order
    bool order = false;
    // The gateway bound the asked sensors in order up to some count and none after: a gateway
    // answers a bind with every slot taken as any other, so this is how its limit shows (when
    // every request of the change was answered; a change stopped by a failure says nothing of it).
    bool slotsFull = false;

    bool isEmpty() const { return !baudRate && !mode && !slaveId && notBound.isEmpty() && notAsked.isEmpty() && !order; }
};

HostDeviceStateDifference differenceBetween(const HostDeviceState& asked, const HostDeviceState& held);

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
    // The error that stopped the change part way (null when every request was answered). The
    // gateway may then hold part of the change: readBack says what.
    std::exception_ptr failure;
};

// The text of a failure or other error held in an exception pointer.
QString errorMessageOf(const std::exception_ptr& error);

// Saves the settings, clears the bound sensors, binds each sensor of `state` in list order and
// reads the gateway's state back. When a request fails the sequence stops there and the state is
// read again (the change's `failure` says why it stopped); when that read fails too, the error
// that stopped the change is thrown, and what the gateway holds is unknown.
QCoro::Task<HostDeviceChange> changeHostDeviceState(
    std::shared_ptr<IHostDeviceDataBusRepository> repository, HostDeviceState state);

// Clears the bound sensors and gives the state read back afterwards.
QCoro::Task<HostDeviceState> resetHostBoundedDevices(std::shared_ptr<IHostDeviceDataBusRepository> repository);

} // namespace korvane
