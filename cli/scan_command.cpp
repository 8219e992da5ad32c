// korvane-cli scan: the device lists the scan state machine publishes.
#include "cli/cli_command.h"
#include "cli/device_session.h"
#include "cli/terminal.h"

#include "app/features/device/data/export/device_export.h"
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "app/features/device/data/repository/devices_repository.h"
#include "app/features/device/data/scanner/local_bluetooth_scanner.h"
#include "app/features/device/domain/filter/device_filter.h"
#include "app/features/device/presentation/scan/scan_bloc.h"
#include "app/features/device_user_data/data/device_user_data_repository.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "app/features/device_user_data/data/local_storage_loader.h"
#include "base/async/timeout.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/ble/scan_recording.h"
#include "platform/ble/simulated/simulated_ble_central.h"
#include "platform/box_store/box.h"

#include <QFileInfo>

#include <algorithm>

namespace korvane::cli {

namespace {

    constexpr int kDefaultSeconds = 10;

    const QString kScanUsage = QStringLiteral("scan [--demo] [--scenario FILE] [--replay FILE [--speed N]] [--seconds N] "
                                          "[--filter TEXT] [--kind sensors,gateways,beacons,other] [--json | --csv] "
                                          "[--record FILE.jsonl] [--dir FOLDER]");

    // the kind as the window and the export name it: sensor, gateway, beacon, other
    QString kindWord(const Device& device) { return fieldKindTag(fieldKindOf(device)); }

    // Puts the whole list on one line, with the keys in a fixed order. A missing local name comes
    // out of the hash as an empty string, so absent and empty both print as null. The sensor data
    // is JSON text already and goes in without quoting.
    QString jsonLine(const QList<Device>& devices, const QHash<QString, QString>& localNames)
    {
        QStringList entries;
        entries.reserve(devices.size());
        for (const Device& device : devices) {
            const auto& name = device.metrics().deviceName;
            const QString localName = localNames.value(device.key().str);
            entries << QStringLiteral("{\"key\":%1,\"kind\":\"%2\",\"name\":%3,\"localName\":%4,\"sensorData\":%5}")
                           .arg(jsonQuoted(device.key().str), kindWord(device),
                               name ? jsonQuoted(*name) : QStringLiteral("null"),
                               localName.isEmpty() ? QStringLiteral("null") : jsonQuoted(localName),
                               device.metrics().sensorData.toJsonText());
        }
        return QStringLiteral("{\"devices\":[") + entries.join(QLatin1Char(',')) + QStringLiteral("]}");
    }

    // the readings besides address and signal, as "name=value" pairs; the lifetime in days and hours
    QString readings(const SensorData& data)
    {
        QStringList parts;
        for (const auto& [name, value] : data.toFieldMap()) {
            // Address and signal have columns of their own in the table, and a reading without a
            // value is left out instead of being printed as null.
            if (name == u"mac" || name == u"rssi" || std::holds_alternative<std::monostate>(value)) {
                continue;
            }
            if (name == u"lifetime" && data.lifetime) {
                // The count is in microseconds and daysAndHours takes seconds: 273600000000
                // becomes 273600, printed as "lifetime=3d 4h".
                parts << QStringLiteral("lifetime=") + daysAndHours(data.lifetime->count() / 1'000'000);
                continue;
            }
            parts << name + QLatin1Char('=') + fieldValueToJsonText(value);
        }
        return parts.join(QLatin1Char(' '));
    }

    // `all` is the number of devices before filtering, shown only with an active filter, as in "3
    // of 12 device(s)". A negative width pads on the right, a positive one on the left, so RSSI is
    // aligned to the right; 17 is the length of an address with its colons.
    QString table(const QList<Device>& devices, qsizetype all, bool filtered, const QHash<QString, QString>& localNames)
    {
        QString text = filtered ? QStringLiteral("%1 of %2 device(s)\n").arg(devices.size()).arg(all)
                                : QStringLiteral("%1 device(s)\n").arg(devices.size());
        text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                    .arg(QStringLiteral("KEY"), -17)
                    .arg(QStringLiteral("KIND"), -7)
                    .arg(QStringLiteral("LOCAL NAME"), -20)
                    .arg(QStringLiteral("NAME"), -28)
                    .arg(QStringLiteral("RSSI"), 5)
                    .arg(QStringLiteral("READINGS"));
        for (const Device& device : devices) {
            const auto& data = device.metrics().sensorData;
            QString localName = localNames.value(device.key().str, QStringLiteral("-"));
            if (localName.size() > 20) {
                // 19 characters and the ellipsis fill the column's 20 exactly, so a long local
                // name does not push the later columns aside.
                localName = localName.left(19) + QChar(0x2026);
            }
            text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                        .arg(device.key().str, -17)
                        .arg(kindWord(device), -7)
                        .arg(localName, -20)
                        .arg(device.metrics().deviceName.value_or(QStringLiteral("-")), -28)
                        .arg(data.rssi ? QString::number(*data.rssi) : QStringLiteral("-"), 5)
                        .arg(readings(data));
        }
        return text;
    }

    // Empty parts are skipped, so "sensors,,beacons" gives two kinds, and "," gives none and is
    // refused below. An empty list must not be returned, because runScan passes one to the filter
    // when --kind is absent.
    QList<FieldKind> kindsArgument(const QString& text)
    {
        QList<FieldKind> kinds;
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<FieldKind> kind = fieldKindFromTag(part);
            if (!kind) {
                throw UsageMistake(QStringLiteral("Unknown kind \"%1\" (kinds: sensors, gateways, beacons, other)")
                                       .arg(part.trimmed()));
            }
            kinds << *kind;
        }
        if (kinds.isEmpty()) {
            throw UsageMistake(QStringLiteral("--kind needs at least one kind (sensors, gateways, beacons, other)"));
        }
        return kinds;
    }

    // The local device names of the store in `folder` (the documents folder when empty), by key. A
    // store that does not exist gives none and is not created; one that cannot be opened (another
    // instance holds it) gives none with a note.
    QCoro::Task<QHash<QString, QString>> loadLocalNames(QString folder)
    {
        QHash<QString, QString> names;
        if (folder.isEmpty()) {
            folder = appdirs::documentsFolder();
        }
        if (!QFileInfo::exists(boxstore::BoxFiles::forBox(folder, HiveService::deviceLocalDataBox).frameLog)) {
            co_return names;
        }
        try {
            const auto hive = co_await HiveService::init(folder);
            DeviceUserDataRepository repository(std::make_shared<LocalStorageLoader>(hive));
            const DeviceUserDataMap all = co_await repository.loadDeviceUserData();
            for (const DeviceUserData& data : all) {
                // Records without a name stay out of the hash, so lookups fall back to their
                // default, such as the "-" in the table.
                if (data.localDeviceName && !data.localDeviceName->isEmpty()) {
                    names.insert(data.deviceKey, *data.localDeviceName);
                }
            }
        } catch (const std::exception& error) {
            err() << "Local device names are not shown: " << error.what() << "\n";
            err().flush();
        }
        co_return names;
    }

    // Parses everything first, then opens the radio, starts the scan state machine and sleeps
    // through the duration second by second. The printing happens meanwhile in the listener on the
    // state machine, which shares its results with this coroutine through locals captured by
    // reference. After the countdown the recorder, the state machine and the scan are ended in
    // that order, and the failures gathered on the way decide the exit code.
    QCoro::Task<int> runScan(QStringList arguments)
    {
        const QStringList radioArguments = takeRadioArguments(arguments);
        const bool json = takeFlag(arguments, QStringLiteral("--json"));
        const bool csv = takeFlag(arguments, QStringLiteral("--csv"));
        const QString secondsText = takeOption(arguments, QStringLiteral("--seconds"));
        const QString filterText = takeOption(arguments, QStringLiteral("--filter"));
        const QString kindText = takeOption(arguments, QStringLiteral("--kind"));
        const QString recordPath = takeOption(arguments, QStringLiteral("--record"));
        const QString folder = takeOption(arguments, QStringLiteral("--dir"));
        // Each known option has been taken out of the list, so whatever is left is unknown,
        // incomplete or misplaced.
        if (!arguments.isEmpty()) {
            throw UsageMistake(arguments.first().startsWith(QStringLiteral("--"))
                    ? QStringLiteral("Unknown or incomplete option: %1").arg(arguments.first())
                    : QStringLiteral("Unexpected argument %1").arg(arguments.first()));
        }
        if (json && csv) {
            throw UsageMistake(QStringLiteral("--json and --csv exclude each other"));
        }
        std::optional<int> seconds;
        // Null means the option was not given. An empty value is not null and fails in toInt, so
        // it is reported instead of falling back to the default.
        if (!secondsText.isNull()) {
            bool ok = false;
            seconds = secondsText.toInt(&ok);
            if (!ok || *seconds <= 0 || *seconds > 24 * 3600) {
                throw UsageMistake(
                    QStringLiteral("--seconds must be a whole number from 1 to 86400, not \"%1\"").arg(secondsText));
            }
        }
        const DeviceFilter filter(filterText, kindText.isNull() ? QList<FieldKind>() : kindsArgument(kindText));

        const std::shared_ptr<BleCentral> central = co_await openRadio(radioArguments);
        if (!seconds) {
            // a replay lasts as long as its recording (and a moment to hand the last results on)
            const auto* simulated = qobject_cast<SimulatedBleCentral*>(central.get());
            // Any other radio gives a null pointer and so a length of 0, which selects the
            // default. A recording of 7500 ms runs 7500 / 1000 + 2 = 9 seconds: the division drops
            // the fraction and the 2 make up for it. The result is capped at one day, the limit of
            // --seconds.
            const auto length = simulated ? simulated->recordingLength() : std::chrono::milliseconds(0);
            seconds
                = length.count() > 0 ? int(std::min<qint64>(24 * 3600, length.count() / 1000 + 2)) : kDefaultSeconds;
        }
        std::unique_ptr<ScanRecorder> recorder;
        int recordedCount = 0;
        QString recordError;
        // Made before the scan is requested, so that no result comes before the recorder. A
        // ScanRecordingError here becomes FileRejected and ends the command with the exit code of
        // a wrong command line.
        if (!recordPath.isNull()) {
            try {
                recorder = std::make_unique<ScanRecorder>(central, recordPath);
            } catch (const ScanRecordingError& error) {
                throw FileRejected(QString::fromUtf8(error.what()));
            }
        }
        const QHash<QString, QString> localNames = co_await loadLocalNames(folder);

        const auto definitions = co_await LocalHWDefenitionsDataSource().load();
        const auto scanner = std::make_shared<LocalBluetoothScanner>(central);
        const auto repository
            = std::make_shared<DevicesRepository>(scanner, std::make_shared<const DeviceMapper>(definitions));
        const auto bloc = std::make_shared<ScanBloc>(repository);

        // a countdown on a terminal, kept below what the scan prints
        std::optional<StatusLine> countdown;
        // The countdown goes to the error output, so redirecting the list to a file leaves it out
        // of that file.
        if (isTerminal(stderr)) {
            countdown.emplace(err());
        }
        QString countdownText;
        // on a terminal the table is redrawn in place; elsewhere a list is printed when it changed
        std::optional<RedrawnBlock> redrawn;
        if (!json && !csv && isTerminal(stdout)) {
            redrawn.emplace(out());
        }
        QString lastPrinted;

        // the radio's scan failures: each new one is told on the error output as it comes; the radio
        // tries again by itself, and a scan that works again clears `failure`
        QString failure;
        bool everFailed = false;
        bool everListed = false;
        QList<Device> last;
        // The listener refers to the locals above, so they must be declared before the
        // subscription: locals are destroyed in reverse order, and the subscription goes first.
        const Subscription states = bloc->listen([&](const ScanState& state) {
            if (const auto* updated = std::get_if<ScanDevicesUpdated>(&state)) {
                QList<Device> shown;
                for (const Device& device : updated->devices) {
                    if (filter.matches(device, localNames.value(device.key().str))) {
                        shown << device;
                    }
                }
                // Set before the return for CSV, which prints `last` at the end. A list that the
                // filter left empty still counts as listed.
                last = shown;
                everListed = true;
                if (csv) {
                    return; // the last list, at the end
                }
                // jsonLine has no line break, so the one added here ends its line. The table
                // already ends with one and gets an empty line below it: with two devices that
                // makes 1 + 1 + 2 + 1 = 5 line breaks, and the next redraw moves up by as many.
                const QString text = json
                    ? jsonLine(shown, localNames) + QLatin1Char('\n')
                    : table(shown, updated->devices.size(), filter.isActive(), localNames) + QLatin1Char('\n');
                if (text == lastPrinted) {
                    return;
                }
                lastPrinted = text;
                // The countdown holds the cursor's line, so it is removed before the list is
                // written and put back under it afterwards.
                if (countdown) {
                    countdown->clear();
                }
                if (redrawn) {
                    redrawn->show(text);
                } else {
                    out() << text;
                    out().flush();
                }
                if (countdown) {
                    countdown->show(countdownText);
                }
            } else if (const auto* error = std::get_if<ScanError>(&state)) {
                // A repeated reason is told once. ScanLoading empties `failure`, so the same
                // reason after a new attempt is told again. The countdown comes back with the next
                // step of the loop below.
                if (error->reason != failure) {
                    if (countdown) {
                        countdown->clear();
                    }
                    err() << "scan: " << error->reason << "\n";
                    err().flush();
                    if (redrawn) {
                        // The error line may now stand below the table, and moving up by the old
                        // line count would land in the wrong place. The table shown stays, and a
                        // new one starts under it.
                        redrawn->detach();
                    }
                }
                failure = error->reason;
                everFailed = true;
            } else if (std::holds_alternative<ScanLoading>(state) && !failure.isEmpty()) {
                // the radio scans again after the failure
                failure.clear();
            }
        });
        // Requested only after listen(), so the first states reach the listener.
        bloc->add(ScanRequest{});
        for (int left = *seconds; left > 0; --left) {
            if (countdown) {
                countdownText = QStringLiteral("Scanning: %1 left").arg(clockTime(left));
                countdown->show(countdownText);
            }
            // Awaiting hands control back to the event loop, and the states can be delivered
            // during these waits. With 10 seconds the countdown runs from 0:10 to 0:01.
            co_await sleepFor(std::chrono::seconds(1));
        }
        if (countdown) {
            countdown->clear();
        }

        // the recording ends with the lists shown: what it holds gives the same lists when played
        if (recorder) {
            // Count and error are read first because reset() destroys the recorder that holds
            // them.
            recordedCount = recorder->count();
            recordError = recorder->error();
            recorder.reset();
        }
        co_await bloc->close();
        co_await repository->stopScan();
        if (csv) {
            out() << QString::fromUtf8(exportDevices(last, localNames, ExportFormat::Csv));
            out().flush();
        }
        int exitCode = exit_code::kDone;
        if (!recordPath.isNull()) {
            if (!recordError.isEmpty()) {
                err() << "scan: writing the recording \"" << recordPath << "\" failed: " << recordError << "\n";
                exitCode = exit_code::kFailed;
            } else if (countdown) {
                err() << "Recorded " << recordedCount << " scan results in " << recordPath << "\n";
            }
        }
        // The second condition covers a failure followed by a new attempt that brought no list
        // before the time ran out: `failure` is empty again, yet nothing was shown. A scan that
        // failed, recovered and listed devices keeps the exit code it has so far.
        if (!failure.isEmpty() || (everFailed && !everListed)) {
            // the scan ended failed, or failed before it could list anything: one line with the cause
            const std::optional<BleUnusable> unusable = co_await central->checkUsable();
            if (unusable) {
                err() << unusableMessage(unusable->cause) << "\n";
                // This replaces the code of a failed recording, so the radio's code wins when both
                // went wrong.
                exitCode = exit_code::kRadioUnusable;
            } else {
                err() << "scan: "
                      << (failure.isEmpty() ? QStringLiteral("the scan failed and listed nothing")
                                            : QStringLiteral("the scan failed and did not recover: ") + failure)
                      << "\n";
                exitCode = exit_code::kFailed;
            }
        }
        co_return exitCode;
    }

} // namespace

CliCommand scanCommand()
{
    return {QStringLiteral("scan"), kScanUsage,
        QStringLiteral("Scans for N seconds (default 10; a replay: its length) and prints every device list shown to "
                       "the user, in display order: a table, with --json one JSON object per line, or with --csv "
                       "the last list as CSV. --filter and --kind keep the devices the home page's search would "
                       "show (address fragments, local and hardware names). --record writes every scan result "
                       "received to a recording for --replay. --dir names the folder of the local names."),
        runScan};
}

} // namespace korvane::cli
