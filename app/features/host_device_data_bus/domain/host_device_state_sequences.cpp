/*
 * Carries out the multi-request exchanges with a gateway and compares the state asked for with the
 * state it holds. A change writes, then reads everything back, and that second reading decides
 * whether it counts as saved. An error while writing is kept in the result as long as the gateway
 * can still be read; otherwise it is thrown. The coroutines take their repository by value as a
 * shared pointer, which keeps it alive across each suspension.
 */
#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"

#include "base/errors/failure.h"

namespace korvane {

QCoro::Task<HostDeviceState> fetchHostDeviceState(std::shared_ptr<IHostDeviceDataBusRepository> repository)
{
    const HostDeviceSettings settings = co_await repository->fetchSettings();
    QList<Bda> devices = co_await repository->fetchBoundedDevices();
    co_return HostDeviceState(settings, std::move(devices));
}

HostDeviceStateDifference differenceBetween(const HostDeviceState& asked, const HostDeviceState& held)
{
    HostDeviceStateDifference difference;
    difference.baudRate = asked.settings().baudRate != held.settings().baudRate;
    difference.mode = asked.settings().mode != held.settings().mode;
    difference.slaveId = asked.settings().slaveId != held.settings().slaveId;
    const QList<Bda>& wanted = asked.boundedDevices();
    const QList<Bda>& bound = held.boundedDevices();
    for (const Bda& bda : wanted) {
        if (!bound.contains(bda)) {
            difference.notBound << bda;
        }
    }
    for (const Bda& bda : bound) {
        if (!wanted.contains(bda)) {
            difference.notAsked << bda;
        }
    }
    difference.order = difference.notBound.isEmpty() && difference.notAsked.isEmpty() && wanted != bound;
    // True when the held list is a shorter, non-empty start of the asked one: asked A, B, C, D and
    // held A, B gives true, with C and D in notBound. The empty case is excluded because an empty
    // list is a start of every list.
    difference.slotsFull = !bound.isEmpty() && bound.size() < wanted.size() && wanted.mid(0, bound.size()) == bound;
    return difference;
}

QString errorMessageOf(const std::exception_ptr& error)
{
    // Rethrowing a null exception pointer is undefined, so "no error" is answered with an empty
    // text first.
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<HostDeviceChange> changeHostDeviceState(
    std::shared_ptr<IHostDeviceDataBusRepository> repository, HostDeviceState state)
{
    HostDeviceChange change;
    try {
        co_await repository->saveSettings(state.settings());
        // Clearing must come before the binds, or it would wipe the sensors just bound.
        co_await repository->clearBoundedDevices();
        for (const Bda& bda : state.boundedDevices()) {
            co_await repository->boundDevice(bda);
        }
    } catch (...) {
        // Only stored here, because co_await is not allowed inside a catch handler; the read-back
        // follows after the block.
        change.failure = std::current_exception();
    }
    if (change.failure) {
        // the gateway may hold part of the change: say what it holds, if it still answers
        try {
            change.readBack = co_await fetchHostDeviceState(repository);
        } catch (...) {
            // Rethrows the stored error, not the read error being handled, so the caller learns
            // what stopped the change.
            std::rethrow_exception(change.failure);
        }
        // Leaves with saved still false, even if the state read back happens to equal the one
        // asked for.
        co_return change;
    }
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
