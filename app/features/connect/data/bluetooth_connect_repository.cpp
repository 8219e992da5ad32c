/*
 * Puts the connect data source behind the domain's repository interface and translates its two
 * connect errors into domain failures, keeping their stack traces.
 */
#include "app/features/connect/data/bluetooth_connect_repository.h"

#include "app/features/connect/data/bluetooth_connect_exceptions.h"
#include "app/features/connect/domain/device_connection_failures.h"

namespace korvane {

BluetoothConnectRepository::BluetoothConnectRepository(std::shared_ptr<ConnectDataSource> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QCoro::Task<> BluetoothConnectRepository::connect(DeviceKey key)
{
    auto source = m_dataSource;
    // Other exceptions pass through unchanged.
    try {
        co_await source->connect(key.str);
    } catch (const ConcurentBluetoothConnection& error) {
        throw DeviceConcurentConnectionFailure(error.stackTrace());
    } catch (const FailedConnectToDevice& error) {
        throw DeviceFailedConnectionFailure(key.str, error.message(), error.stackTrace());
    }
}

QCoro::Task<> BluetoothConnectRepository::disconnect(DeviceKey key)
{
    auto source = m_dataSource;
    // A running connect is only told to stop: this returns at once, and dropping the link is left
    // to that connect.
    if (source->isConnecting()) {
        source->interruptConnection();
        co_return;
    }
    co_await source->disconnect(key.str);
}

} // namespace korvane
