// korvane-cli update: writes new firmware to one device (Nordic DFU package or Silicon Labs OTA image).
#include "cli/cli_command.h"
#include "cli/device_session.h"

#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/domain/argument_error.h"
#include "app/ota_updater/general_exception.h"
#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "base/async/signal_wait.h"

#include <QFileInfo>

#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace korvane::cli {

namespace {

    const QString kUsage = QStringLiteral("update MAC FILE  [--demo] [--scenario FILE]");
    // an update ends on its own (every wait of it is bounded); this only guards against a stall
    constexpr std::chrono::minutes kUpdateLimit{30};

    QString progressLine(const DFUProgress& report)
    {
        switch (report.state) {
        case DFUState::idle:
            return QStringLiteral("idle");
        case DFUState::uploading:
            return QStringLiteral("progress %1%").arg(report.percent);
        case DFUState::completed:
            return QStringLiteral("completed %1%").arg(report.percent);
        case DFUState::failed:
            return QStringLiteral("failed at %1%").arg(report.percent)
                + (report.message ? QStringLiteral(": ") + *report.message : QString())
                + (report.reason ? QStringLiteral(" (reason: %1)").arg(failureReasonKey(*report.reason)) : QString());
        }
        return {};
    }

    QCoro::Task<int> runUpdate(QStringList arguments)
    {
        const QStringList radio = takeRadioArguments(arguments);
        if (arguments.size() != 2) {
            throw UsageMistake(QStringLiteral("A MAC address and a firmware file are needed."));
        }
        const QString mac = macArgument(arguments[0]);
        const QString file = arguments[1];
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            throw UsageMistake(QStringLiteral("Cannot read the firmware file \"%1\".").arg(file));
        }
        std::shared_ptr<DeviceSession> session;
        int exitCode = 1;
        try {
            session = co_await DeviceSession::open(radio, mac);
            auto central = session->central();
            DfuRepository repository(std::make_shared<DfuTypeDataSource>(central), central);
            const std::shared_ptr<DfuProgressChannel> channel = co_await repository.updateFirmware(file, mac);
            bool completed = false;
            int lastUploading = -1;
            QObject::connect(
                channel.get(), &DfuProgressChannel::progress, channel.get(), [&](const DFUProgress& report) {
                    if (report.state == DFUState::uploading && report.percent == lastUploading)
                        return;
                    if (report.state == DFUState::uploading)
                        lastUploading = report.percent;
                    completed = report.state == DFUState::completed;
                    DFUProgress shown = report;
                    // a failure report carries no progress of its own: say how far the upload got
                    if (report.state == DFUState::failed)
                        shown.percent = std::max(report.percent, lastUploading);
                    out() << progressLine(shown) << "\n";
                    out().flush();
                });
            if (!channel->isClosed()) {
                SignalWait signalWait(channel.get(), &DfuProgressChannel::closed, kUpdateLimit);
                co_await signalWait;
            }
            QObject::disconnect(channel.get(), &DfuProgressChannel::progress, channel.get(), nullptr);
            if (!channel->isClosed()) {
                err() << "The update did not end in time.\n";
            }
            exitCode = completed ? 0 : 1;
        } catch (const Failure& failure) {
            err() << failure.message() << "\n";
        } catch (const ArgumentError& error) {
            err() << error.message() << "\n";
        } catch (const std::exception& error) {
            err() << error.what() << "\n";
        }
        if (session) {
            co_await session->close();
        }
        co_return exitCode;
    }

} // namespace

CliCommand updateCommand()
{
    return {QStringLiteral("update"), kUsage,
        QStringLiteral("Updates a device's firmware: a Nordic DFU package (.zip) or a Silicon Labs OTA image "
                       "(.gbl), chosen from the device's services; prints one line per progress step and exits 0 "
                       "only when the update completed."),
        runUpdate};
}

} // namespace korvane::cli
