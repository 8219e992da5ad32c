#include "cli/device_session.h"

#include "app/features/connect/data/bluetooth_connect_repository.h"
#include "cli/cli_command.h"
#include "platform/ble/ble_central_factory.h"

namespace korvane::cli {

QStringList takeRadioArguments(QStringList& arguments)
{
    QStringList radio;
    if (takeFlag(arguments, QStringLiteral("--demo"))) {
        radio << QStringLiteral("--demo");
    }
    if (arguments.contains(QStringLiteral("--scenario"))) {
        const QString file = takeOption(arguments, QStringLiteral("--scenario"));
        if (file.isNull()) {
            throw UsageMistake(QStringLiteral("--scenario needs a file name"));
        }
        radio << QStringLiteral("--scenario") << file;
    }
    return radio;
}

QCoro::Task<std::shared_ptr<DeviceSession>> DeviceSession::open(QStringList radioArguments, QString mac)
{
    auto session = std::make_shared<DeviceSession>();
    session->m_mac = mac;
    session->m_central = createBleCentral(radioArguments);
    session->m_scanner = std::make_shared<LocalBluetoothScanner>(session->m_central);
    session->m_connect = std::make_shared<LocalBluetoothConnect>(session->m_central, session->m_scanner);
    // scanning finds the device and lets the connection manager prime the radio
    session->m_scanner->startScan();
    BluetoothConnectRepository repository(session->m_connect);
    // a named key: g++ 12 destroys a temporary argument of an awaited coroutine call twice
    const DeviceKey key{mac};
    co_await repository.connect(key);
    co_return session;
}

QCoro::Task<> DeviceSession::close()
{
    try {
        co_await m_connect->disconnect(m_mac);
    } catch (const std::exception& error) {
        err() << "disconnect: " << error.what() << "\n";
    }
    co_await m_scanner->stopScanning();
}

} // namespace korvane::cli
