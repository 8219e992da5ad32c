// korvane-cli names: the local device names, over the same store as the application.
#include "cli/cli_command.h"
#include "cli/device_session.h"

#include "app/features/device_user_data/data/device_user_data_repository.h"
#include "app/features/device_user_data/data/local_storage_loader.h"
#include "app/features/device_user_data/data/hive_service.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace korvane::cli {
namespace {

    const QString usage = QStringLiteral("names list|set MAC NAME|clear MAC [--dir FOLDER]");

    // QJsonDocument takes only an array or an object at the top, so the text is written as a
    // one-element array and the outer brackets are cut off: ["Hall"] becomes "Hall", with the
    // quotes kept and special characters escaped.
    QString jsonText(const QString& text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }

    // {"deviceKey":…,"localDeviceName":…|null,"isTransmittable":…}, keys in this order
    QString recordLine(const DeviceUserData& data)
    {
        // One arg() call with all three values fills the places in a single pass, so a name that
        // itself contains "%3" is printed as it is.
        return QStringLiteral(R"({"deviceKey":%1,"localDeviceName":%2,"isTransmittable":%3})")
            .arg(jsonText(data.deviceKey),
                data.localDeviceName ? jsonText(*data.localDeviceName) : QStringLiteral("null"),
                data.isTransmittable ? QStringLiteral("true") : QStringLiteral("false"));
    }

    QCoro::Task<int> runNames(QStringList arguments)
    {
        const QString folder = takeOption(arguments, QStringLiteral("--dir"));
        // the store needs no radio; the common radio options are accepted and ignored
        takeRadioArguments(arguments);
        // takeOption leaves an option without its value in the list, so it turns up here. A device
        // name that starts with "--" is turned away as well.
        for (const QString& argument : arguments) {
            if (argument.startsWith(QStringLiteral("--"))) {
                throw UsageMistake(QStringLiteral("Unknown or incomplete option: %1").arg(argument));
            }
        }
        if (arguments.isEmpty()) {
            throw UsageMistake(QStringLiteral("Missing action."));
        }
        const QString action = arguments.takeFirst();
        // The number of arguments that must follow the action; -1 marks an unknown action.
        const qsizetype expected = action == u"list" ? 0 : action == u"set" ? 2 : action == u"clear" ? 1 : -1;
        if (expected < 0) {
            throw UsageMistake(QStringLiteral("Unknown action: %1").arg(action));
        }
        if (arguments.size() != expected) {
            throw UsageMistake(QStringLiteral("Wrong number of arguments for %1.").arg(action));
        }
        const QString deviceKey = expected > 0 ? macArgument(arguments.at(0)) : QString();
        if (action == u"set" && arguments.at(1).isEmpty()) {
            throw UsageMistake(QStringLiteral("The name must not be empty; use \"names clear MAC\" to remove a name."));
        }

        // The command line is fully checked before this point, so a mistake in it never opens the
        // store.
        auto hive = co_await HiveService::init(folder);
        DeviceUserDataRepository repository(std::make_shared<LocalStorageLoader>(hive));
        const DeviceUserDataMap all = co_await repository.loadDeviceUserData();

        if (action == u"list") {
            for (const DeviceUserData& data : all) {
                out() << recordLine(data) << "\n";
            }
            co_return 0;
        }
        const std::optional<DeviceUserData> existing = repository.findDeviceUserData(DeviceKey{deviceKey});
        if (action == u"clear" && !existing) {
            co_return 0; // nothing stored, nothing to clear
        }
        const std::optional<QString> name = action == u"set" ? std::optional<QString>(arguments.at(1)) : std::nullopt;
        // The outer optional holds a value for both actions and the inner one the name or none, so
        // clear passes an explicit "no name" rather than nothing at all. A new record is made only
        // by set, because clear has returned above when none exists.
        const DeviceUserData record = existing ? existing->copyWith(std::optional<std::optional<QString>>(name))
                                               : DeviceUserData{name, false, deviceKey};
        const DeviceUserDataMap saved = co_await repository.saveDeviceUserData(record);
        // Prints the record as the map returned by the save holds it, not the one built above.
        out() << recordLine(saved.value(deviceKey)) << "\n";
        co_return 0;
    }

} // namespace

CliCommand namesCommand()
{
    return CliCommand{QStringLiteral("names"), usage,
        QStringLiteral("Lists, sets or clears local device names; list prints one JSON object per "
                       "record and line. --dir names the folder of the store (default: documents)."),
        runNames};
}

} // namespace korvane::cli
