// korvane-cli interval: read or set a sensor's reporting interval.
#include "cli/cli_command.h"
#include "cli/device_session.h"

#include "base/errors/failure.h"
#include "app/features/sensor_device_data_bus/data/interval_data_bus_repository.h"

namespace korvane::cli {

namespace {

    const QString kIntervalUsage = QStringLiteral("interval get MAC | interval set MAC SECONDS  [--demo] [--scenario FILE]");

    QCoro::Task<int> runInterval(QStringList arguments)
    {
        const QStringList radio = takeRadioArguments(arguments);
        // The size is tested first, so the accesses to the first two arguments stay within the
        // list.
        if (arguments.size() < 2 || (arguments[0] != u"get" && arguments[0] != u"set")) {
            throw UsageMistake(QStringLiteral("An action (get or set) and a MAC address are needed."));
        }
        const QString action = arguments[0];
        const QString mac = macArgument(arguments[1]);
        // A surplus argument is refused here, so "get MAC 10" does not pass for an attempt to set
        // the interval.
        if (action == u"get" && arguments.size() != 2) {
            throw UsageMistake(QStringLiteral("get takes only the MAC address."));
        }
        int seconds = -1;
        if (action == u"set") {
            bool ok = false;
            // Unless there are exactly three arguments, ok stays false, so a missing number, a
            // surplus argument and a malformed number all get the message below. 255 is accepted
            // and 256 refused.
            seconds = arguments.size() == 3 ? arguments[2].toInt(&ok) : -1;
            if (!ok || seconds < 0 || seconds > 255) {
                throw UsageMistake(QStringLiteral("The interval is a whole number of seconds from 0 to 255."));
            }
        }

        // Lives outside the try block so that it can be closed after a failed read or write; null
        // when connecting failed.
        std::shared_ptr<DeviceSession> session;
        int exitCode = 0;
        try {
            session = co_await DeviceSession::open(radio, mac);
            auto repository
                = std::make_shared<IntervalDataBusRepository>(DeviceKey{mac}, session->central(), session->scanner());
            // Only the chosen branch is evaluated, so get sends no write. Both give the same
            // response type, and its interval is what gets printed.
            const IntervalDataBusResponse response = action == u"get" ? co_await repository->readInterval()
                                                                      : co_await repository->writeInterval({seconds});
            out() << response.interval << "\n";
        } catch (const Failure& failure) {
            err() << failure.message() << "\n";
            exitCode = 1;
        }
        // Closing waits until after the handler, since co_await cannot be used inside a catch
        // block.
        if (session) {
            co_await session->close();
        }
        co_return exitCode;
    }

} // namespace

CliCommand intervalCommand()
{
    return {QStringLiteral("interval"), kIntervalUsage,
        QStringLiteral(
            "Reads or sets a sensor's reporting interval in seconds (connects, reads or writes, disconnects)."),
        runInterval};
}

} // namespace korvane::cli
