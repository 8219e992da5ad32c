// korvane-cli scan: the device lists the scan state machine publishes.
#include "cli/cli_command.h"

#include "base/async/timeout.h"
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/repository/devices_repository.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/device/presentation/scan/scan_bloc.h"
#include "platform/ble/ble_central_factory.h"

namespace korvane::cli {

namespace {

    constexpr int kDefaultSeconds = 10;

    QString jsonLine(const QList<Device>& devices)
    {
        QStringList entries;
        entries.reserve(devices.size());
        for (const Device& device : devices) {
            const auto& name = device.metrics().deviceName;
            entries << QStringLiteral("{\"key\":%1,\"kind\":\"%2\",\"name\":%3,\"sensorData\":%4}")
                           .arg(jsonQuoted(device.key().str), device.kindTag(),
                               name ? jsonQuoted(*name) : QStringLiteral("null"),
                               device.metrics().sensorData.toJsonText());
        }
        return QStringLiteral("{\"devices\":[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}");
    }

    // the readings besides address and signal, as "name=value" pairs
    QString readings(const SensorData& data)
    {
        QStringList parts;
        for (const auto& [name, value] : data.toFieldMap()) {
            if (name == u"mac" || name == u"rssi" || std::holds_alternative<std::monostate>(value)) {
                continue;
            }
            parts << name + QLatin1Char('=') + fieldValueToJsonText(value);
        }
        return parts.join(QLatin1Char(' '));
    }

    QString table(const QList<Device>& devices)
    {
        QString text = QStringLiteral("%1 device(s)\n").arg(devices.size());
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(QStringLiteral("KEY"), -17)
                    .arg(QStringLiteral("KIND"), -7)
                    .arg(QStringLiteral("NAME"), -28)
                    .arg(QStringLiteral("RSSI"), 5)
                    .arg(QStringLiteral("READINGS"));
        for (const Device& device : devices) {
            const auto& data = device.metrics().sensorData;
            text += QStringLiteral("%1 %2 %3 %4 %5\n")
                        .arg(device.key().str, -17)
                        .arg(device.kindTag(), -7)
                        .arg(device.metrics().deviceName.value_or(QStringLiteral("-")), -28)
                        .arg(data.rssi ? QString::number(*data.rssi) : QStringLiteral("-"), 5)
                        .arg(readings(data));
        }
        return text;
    }

    QCoro::Task<int> runScan(QStringList arguments)
    {
        const bool json = takeFlag(arguments, QStringLiteral("--json"));
        const bool demo = takeFlag(arguments, QStringLiteral("--demo"));
        const bool scenarioGiven = arguments.contains(QStringLiteral("--scenario"));
        const QString scenario = takeOption(arguments, QStringLiteral("--scenario"));
        const QString secondsText = takeOption(arguments, QStringLiteral("--seconds"));
        if (!arguments.isEmpty()) {
            throw UsageMistake(QStringLiteral("Unexpected argument %1").arg(arguments.first()));
        }
        if (scenarioGiven && scenario.isNull()) {
            throw UsageMistake(QStringLiteral("--scenario needs a file name"));
        }
        int seconds = kDefaultSeconds;
        if (!secondsText.isNull()) {
            bool ok = false;
            seconds = secondsText.toInt(&ok);
            if (!ok || seconds <= 0 || seconds > 24 * 3600) {
                throw UsageMistake(
                    QStringLiteral("--seconds must be a whole number from 1 to 86400, not \"%1\"").arg(secondsText));
            }
        }

        QStringList radioArguments;
        if (demo)
            radioArguments << QStringLiteral("--demo");
        if (!scenario.isNull())
            radioArguments << QStringLiteral("--scenario") << scenario;
        const std::shared_ptr<BleCentral> central = createBleCentral(radioArguments);

        const auto definitions = co_await LocalHWDefenitionsDataSource().load();
        const auto scanner = std::make_shared<LocalBluetoothScanner>(central);
        const auto repository
            = std::make_shared<DevicesRepository>(scanner, std::make_shared<const DeviceMapper>(definitions));
        const auto bloc = std::make_shared<ScanBloc>(repository);

        bool failed = false;
        const Subscription states = bloc->listen([&](const ScanState& state) {
            if (const auto* updated = std::get_if<ScanDevicesUpdated>(&state)) {
                out() << (json ? jsonLine(updated->devices) + QLatin1Char('\n')
                               : table(updated->devices) + QLatin1Char('\n'));
                out().flush();
            } else if (std::holds_alternative<ScanError>(state)) {
                failed = true;
            }
        });
        bloc->add(ScanRequest{});
        co_await sleepFor(std::chrono::seconds(seconds));

        co_await bloc->close();
        co_await repository->stopScan();
        if (failed) {
            err() << "scan: the device stream failed\n";
            co_return 1;
        }
        co_return 0;
    }

} // namespace

CliCommand scanCommand()
{
    return {QStringLiteral("scan"), QStringLiteral("scan [--demo] [--scenario FILE] [--seconds N] [--json]"),
        QStringLiteral("Scans for N seconds (default 10) and prints every device list shown to the user, in "
                       "display order: a table, or with --json one JSON object per line."),
        runScan};
}

} // namespace korvane::cli
