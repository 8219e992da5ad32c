/*
 * Turns a command's radio options into a usable radio and a session connected to one device.
 * takeRadioArguments() takes the options out and checks them, openRadio() makes the central from
 * them, and DeviceSession::open() builds the scanner and the connection manager on that one
 * central before it connects. Errors met while preparing the radio become the exception types that
 * decide the exit code. A session that was opened is ended by awaiting close(), and it must stay
 * alive until that has finished.
 */
#include "cli/device_session.h"

#include "app/features/connect/data/bluetooth_connect_repository.h"
#include "cli/cli_command.h"
#include "platform/ble/ble_central_factory.h"

#include <stdexcept>

namespace korvane::cli {

QString unusableMessage(BleUnusableCause cause)
{
#ifdef Q_OS_WIN
    const char* adapterOff = "switch Bluetooth on in the system settings (Bluetooth & devices) and try again";
    const char* service = "start the Bluetooth Support Service (services.msc) and try again";
    const char* permission = "allow this program to use Bluetooth in the privacy settings and try again";
#else
    const char* adapterOff = "switch it on (for example: bluetoothctl power on) and try again";
    const char* service = "start it (for example: sudo systemctl start bluetooth) and try again";
    const char* permission
        = "ask an administrator to allow this user the Bluetooth service (its D-Bus policy) and try again";
#endif
    switch (cause) {
    case BleUnusableCause::NoAdapter:
        return QStringLiteral("No Bluetooth adapter found: plug one in or enable it, then try again (--demo runs "
                              "without one).");
    case BleUnusableCause::AdapterOff:
        return QStringLiteral("The Bluetooth adapter is switched off: %1.").arg(QLatin1String(adapterOff));
    case BleUnusableCause::ServiceNotRunning:
        return QStringLiteral("The Bluetooth service is not running: %1.").arg(QLatin1String(service));
    case BleUnusableCause::NoPermission:
        return QStringLiteral("This user may not use Bluetooth: %1.").arg(QLatin1String(permission));
    }
    // The switch has no default, so a compiler that checks enum switches can point out a cause
    // without a case. Such a cause would give an empty message.
    return {};
}

// Moves the radio options out of the list, so the caller sees only its own arguments. "get --speed
// 2 MAC --demo" leaves "get MAC" and returns "--demo --speed 2".
QStringList takeRadioArguments(QStringList& arguments)
{
    QStringList radio;
    if (takeFlag(arguments, QStringLiteral("--demo"))) {
        radio << QStringLiteral("--demo");
    }
    const struct {
        const char* name;
        const char* missing;
    } options[] = {
        {"--scenario", "--scenario needs a file name"},
        {"--replay", "--replay needs a recording file name"},
        {"--speed", "--speed needs a number"},
    };
    for (const auto& option : options) {
        const QString name = QString::fromLatin1(option.name);
        // An absent option is skipped, but one that is present and yields no value is a mistake.
        if (arguments.contains(name)) {
            const QString value = takeOption(arguments, name);
            if (value.isNull()) {
                throw UsageMistake(QString::fromLatin1(option.missing));
            }
            radio << name << value;
        }
    }
    // The result is dropped: the call is made for its exceptions, so a wrong value is reported as
    // a usage mistake before any radio is opened.
    try {
        replayFromArguments(radio);
    } catch (const std::runtime_error& mistake) {
        throw UsageMistake(QString::fromUtf8(mistake.what()));
    }
    return radio;
}

QCoro::Task<std::shared_ptr<BleCentral>> openRadio(QStringList radioArguments)
{
    std::optional<BleUnusable> unusable;
    try {
        unusable = co_await checkRadioBeforeMaking(radioArguments);
    } catch (const std::runtime_error& error) {
        throw UsageMistake(QString::fromUtf8(error.what()));
    }
    // Thrown outside the try block, because RadioUnusable is itself a runtime_error and the
    // handler above would turn it into a usage mistake.
    if (unusable) {
        throw RadioUnusable(unusableMessage(unusable->cause), unusable->detail);
    }
    std::shared_ptr<BleCentral> central;
    try {
        central = createBleCentral(radioArguments, [](const QString& problem) {
            err() << "replay: " << problem << "\n";
            err().flush();
        });
    } catch (const std::runtime_error& error) {
        // a scenario or a recording that cannot be read
        throw FileRejected(QString::fromUtf8(error.what()));
    }
    // The first check ran before a central existed; this one asks the central that was made.
    unusable = co_await central->checkUsable();
    if (unusable) {
        throw RadioUnusable(unusableMessage(unusable->cause), unusable->detail);
    }
    co_return central;
}

QCoro::Task<std::shared_ptr<DeviceSession>> DeviceSession::open(QStringList radioArguments, QString mac)
{
    auto session = std::make_shared<DeviceSession>();
    session->m_mac = mac;
    session->m_central = co_await openRadio(radioArguments);
    session->m_scanner = std::make_shared<LocalBluetoothScanner>(session->m_central);
    session->m_connect = std::make_shared<LocalBluetoothConnect>(session->m_central, session->m_scanner);
    // scanning finds the device and lets the connection manager prime the radio
    session->m_scanner->startScan();
    // The repository is needed only for connecting. The connection manager it works on belongs to
    // the session and outlives it.
    BluetoothConnectRepository repository(session->m_connect);
    // a named key: g++ 12 destroys a temporary argument of an awaited coroutine call twice
    const DeviceKey key{mac};
    co_await repository.connect(key);
    co_return session;
}

QCoro::Task<> DeviceSession::close()
{
    // A failed disconnect is reported and not passed on, so that scanning is still stopped below.
    try {
        co_await m_connect->disconnect(m_mac);
    } catch (const std::exception& error) {
        err() << "disconnect: " << error.what() << "\n";
    }
    co_await m_scanner->stopScanning();
}

} // namespace korvane::cli
