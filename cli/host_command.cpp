// korvane-cli host: read and change a host gateway's field-bus settings and bound sensors.
#include "cli/cli_command.h"
#include "cli/device_session.h"

#include "base/errors/failure.h"
#include "app/features/host_device_data_bus/data/host_device_data_bus_repository.h"
#include "app/features/host_device_data_bus/data/host_device_data_source.h"
#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace korvane::cli {

namespace {

    const QString kHostUsage = QStringLiteral(
        "host get MAC | host set MAC [--baud N] [--mode llc|modbus] [--slave N] [--bind [MAC...]] | host clear MAC | "
        "host reboot MAC  [--demo] [--scenario FILE]");

    // What `host set` was asked to change; an absent part keeps the gateway's current value.
    struct HostChange {
        // An empty optional means "not given", which differs from a given value such as slave id 0
        // or an empty list of devices.
        std::optional<std::int64_t> baudRate;
        std::optional<HostDeviceMode> mode;
        std::optional<int> slaveId;
        std::optional<QList<Bda>> boundDevices;

        // With all four parts given there is nothing to keep, and the gateway need not be read
        // first.
        bool needsCurrentState() const { return !baudRate || !mode || !slaveId || !boundDevices; }

        // Lays the given parts over a copy of the current state. With only a slave id of 5 given,
        // the result has slave id 5 and the current baud rate, mode and bound devices. The bound
        // devices are replaced as a whole list, not merged.
        HostDeviceState appliedTo(const HostDeviceState& current) const
        {
            HostDeviceSettings settings = current.settings();
            if (baudRate)
                settings.baudRate = *baudRate;
            if (mode)
                settings.mode = *mode;
            if (slaveId)
                settings.slaveId = *slaveId;
            return HostDeviceState(settings, boundDevices ? *boundDevices : current.boundedDevices());
        }
    };

    // Both limits are allowed values. A missing value arrives as a null text, fails to parse and
    // gets the same message as a wrong one.
    std::int64_t wholeNumberOption(const QString& text, const QString& option, std::int64_t low, std::int64_t high)
    {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value < low || value > high) {
            // The user's text is inserted last, so a "%1" typed in it is not taken for a
            // placeholder by a later arg().
            throw UsageMistake(QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                                   .arg(option)
                                   .arg(low)
                                   .arg(high)
                                   .arg(text));
        }
        return value;
    }

    // Takes out only what it knows; the caller refuses the rest. The options with a single value
    // go first, because --bind then collects the addresses that follow it in the shortened list.
    HostChange takeChange(QStringList& arguments)
    {
        HostChange change;
        if (arguments.contains(QStringLiteral("--baud"))) {
            const QString text = takeOption(arguments, QStringLiteral("--baud"));
            change.baudRate
                = wholeNumberOption(text, QStringLiteral("--baud"), 1, std::numeric_limits<std::uint32_t>::max());
        }
        if (arguments.contains(QStringLiteral("--mode"))) {
            const QString text = takeOption(arguments, QStringLiteral("--mode")).toLower();
            // Both spellings select the same mode, and case does not matter because the text was
            // lowered. Output uses "llc" alone, see modeWord().
            if (text == u"llc" || text == u"lls") {
                change.mode = HostDeviceMode::lls;
            } else if (text == u"modbus") {
                change.mode = HostDeviceMode::modbus;
            } else {
                throw UsageMistake(QStringLiteral("--mode takes llc or modbus, not \"%1\"").arg(text));
            }
        }
        if (arguments.contains(QStringLiteral("--slave"))) {
            const QString text = takeOption(arguments, QStringLiteral("--slave"));
            change.slaveId = int(wholeNumberOption(text, QStringLiteral("--slave"), 0, 255));
        }
        // The index stays the same throughout: removing --bind and then each address moves the
        // next argument into its place. The loop ends at the first argument starting with "-", so
        // a second --bind stays in the list and is refused by runHost().
        const int bind = int(arguments.indexOf(QStringLiteral("--bind")));
        if (bind >= 0) {
            QList<Bda> devices;
            QStringList seen;
            arguments.removeAt(bind);
            while (bind < arguments.size() && !arguments.at(bind).startsWith(u'-')) {
                const QString mac = macArgument(arguments.takeAt(bind));
                // Compared after macArgument() has normalised the address, so the same address in
                // lower and upper case counts as given twice.
                if (seen.contains(mac)) {
                    throw UsageMistake(QStringLiteral("%1 is given twice after --bind").arg(mac));
                }
                seen << mac;
                devices.append(Bda::fromMac(mac));
            }
            // Set even when no address followed: --bind alone asks for an empty list, while
            // leaving it out keeps the current devices.
            change.boundDevices = devices;
        }
        return change;
    }

    // the bus mode in the word --mode takes ("llc", "modbus")
    QString modeWord(HostDeviceMode mode)
    {
        return mode == HostDeviceMode::modbus ? QStringLiteral("modbus") : QStringLiteral("llc");
    }

    // {"settings":{…},"boundedDevices":[…]}: settings first, as the gateway reports them
    QString stateJson(const HostDeviceState& state)
    {
        const auto compact
            = [](const QJsonDocument& document) { return QString::fromUtf8(document.toJson(QJsonDocument::Compact)); };
        // QJsonObject keeps its keys sorted, which would put "boundedDevices" before "settings".
        // The two parts are therefore written separately and joined as text.
        const QJsonObject json = state.toJson();
        QJsonObject settings = json.value(QStringLiteral("settings")).toObject();
        // Replaces the mode that toJson() gave with the word the command line takes, so printed
        // output and --mode agree.
        settings.insert(QStringLiteral("mode"), modeWord(state.settings().mode));
        return QStringLiteral("{\"settings\":%1,\"boundedDevices\":%2}")
            .arg(compact(QJsonDocument(settings)),
                compact(QJsonDocument(json.value(QStringLiteral("boundedDevices")).toArray())));
    }

    QString macList(const QList<Bda>& devices)
    {
        QStringList macs;
        for (const Bda& bda : devices) {
            macs << bda.toMac();
        }
        return macs.join(QStringLiteral(", "));
    }

    // How the state read back differs from the one asked: "mode: asked modbus, holds llc; …"
    // (a change stopped by a failure says nothing of the gateway's slots)
    QString differenceText(const HostDeviceState& asked, const HostDeviceState& held, bool stopped)
    {
        const HostDeviceStateDifference difference = differenceBetween(asked, held);
        // Each kind of difference adds one part, and the parts are joined with "; ". With no
        // difference the text is empty.
        QStringList parts;
        if (difference.mode) {
            parts << QStringLiteral("mode: asked %1, holds %2")
                         .arg(modeWord(asked.settings().mode), modeWord(held.settings().mode));
        }
        if (difference.baudRate) {
            parts << QStringLiteral("baud rate: asked %1, holds %2")
                         .arg(asked.settings().baudRate)
                         .arg(held.settings().baudRate);
        }
        if (difference.slaveId) {
            parts << QStringLiteral("slave id: asked %1, holds %2").arg(asked.settings().slaveId).arg(held.settings().slaveId);
        }
        if (!difference.notBound.isEmpty()) {
            QString part = QStringLiteral("not bound: ") + macList(difference.notBound);
            // Full slots explain a missing sensor only when the requests ran to their end. The
            // count is that of the state read back.
            if (difference.slotsFull && !stopped) {
                part += QStringLiteral(" (the gateway kept %1 sensors: no free slot for more)")
                            .arg(held.boundedDevices().size());
            }
            parts << part;
        }
        if (!difference.notAsked.isEmpty()) {
            parts << QStringLiteral("still bound, not asked for: ") + macList(difference.notAsked);
        }
        if (difference.order) {
            parts << QStringLiteral("bound in another order: ") + macList(held.boundedDevices());
        }
        return parts.join(QStringLiteral("; "));
    }

    QCoro::Task<int> runHost(QStringList arguments)
    {
        // All arguments are checked before the session is opened, so a usage mistake found here
        // costs no connection.
        const QStringList radio = takeRadioArguments(arguments);
        const QStringList actions{
            QStringLiteral("get"), QStringLiteral("set"), QStringLiteral("clear"), QStringLiteral("reboot")};
        if (arguments.size() < 2 || !actions.contains(arguments[0])) {
            throw UsageMistake(QStringLiteral("An action (get, set, clear or reboot) and a MAC address are needed."));
        }
        const QString action = arguments.takeFirst();
        const QString mac = macArgument(arguments.takeFirst());
        HostChange change;
        // Only set has options of its own. With another action they stay in the list and are
        // refused just below.
        if (action == u"set") {
            change = takeChange(arguments);
        }
        if (!arguments.isEmpty()) {
            throw UsageMistake(QStringLiteral("Unexpected arguments: %1").arg(arguments.join(u' ')));
        }

        // Declared outside the try block so that the link can still be closed after a failure. It
        // stays null when open() throws.
        std::shared_ptr<DeviceSession> session;
        int exitCode = 0;
        // the requests of a change have started and not ended: a failure now leaves what the
        // gateway holds unknown
        bool setting = false;
        try {
            session = co_await DeviceSession::open(radio, mac);
            auto dataSource = std::make_shared<HostDeviceDataSource>(DeviceKey{mac}, session->central());
            std::shared_ptr<IHostDeviceDataBusRepository> repository
                = std::make_shared<HostDeviceDataBusRepository>(dataSource);
            if (action == u"get") {
                out() << stateJson(co_await fetchHostDeviceState(repository)) << "\n";
            } else if (action == u"set") {
                // The default state serves only as a base when all four parts were given.
                // Otherwise the gateway is read and its values fill the gaps.
                HostDeviceState wanted = change.appliedTo(HostDeviceState());
                if (change.needsCurrentState()) {
                    wanted = change.appliedTo(co_await fetchHostDeviceState(repository));
                }
                setting = true;
                // From here to the end of this branch the name means the result, not the options
                // taken from the command line; those are already contained in wanted.
                const HostDeviceChange change = co_await changeHostDeviceState(repository, wanted);
                setting = false;
                out() << stateJson(change.readBack) << "\n";
                // The read-back state goes to the normal output in either case; a mismatch is
                // explained on the error output and makes the exit code 1.
                if (!change.saved) {
                    // stopped by a failed request, or answered but not carried out: the state read
                    // back (printed above) is what the gateway holds
                    err() << "Settings were not saved: ";
                    if (change.failure) {
                        err() << errorMessageOf(change.failure) << "; ";
                    }
                    err() << differenceText(wanted, change.readBack, bool(change.failure)) << "; asked for " << stateJson(wanted) << "\n";
                    exitCode = 1;
                }
            } else if (action == u"clear") {
                out() << stateJson(co_await resetHostBoundedDevices(repository)) << "\n";
            } else {
                co_await repository->rebootDevice();
                out() << "rebooting\n";
            }
        } catch (const RadioUnusable&) {
            throw; // one line and its own exit code (main)
        } catch (const FileRejected&) {
            throw;
        } catch (const Failure& failure) {
            err() << failure.message() << "\n";
            exitCode = 1;
        } catch (const std::exception& error) {
            // an answer that cannot be read, or a radio error
            err() << errorTextOf(error) << "\n";
            exitCode = 1;
        }
        // Still true only when an exception left changeHostDeviceState(), so there is no state
        // read back to show.
        if (setting) {
            err() << "Settings were not saved, and the gateway did not answer when read again: it may hold part of "
                     "them. Read it with: korvane-cli host get "
                  << mac << "\n";
        }
        // Done after the handlers, because co_await is not allowed inside a catch block.
        // Successful and failed actions both pass here.
        if (session) {
            co_await session->close();
        }
        co_return exitCode;
    }

} // namespace

// The run member starts a new coroutine for each call, and its argument list is a copy held by
// that coroutine.
CliCommand hostCommand()
{
    return {QStringLiteral("host"), kHostUsage,
        QStringLiteral("Reads or changes a host gateway's settings and bound sensors, clears them or reboots it; get, "
                       "set and clear print the state read back as JSON; set fails when that state is not the one "
                       "asked for. Options of set left out keep the gateway's values."),
        runHost};
}

} // namespace korvane::cli
