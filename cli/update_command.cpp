// korvane-cli update: writes new firmware to one device (Nordic DFU package or Silicon Labs OTA image).
#include "cli/cli_command.h"
#include "cli/device_session.h"
#include "cli/terminal.h"

#include "app/features/dfu/data/dfu_repository.h"
#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/domain/dfu_refused.h"
#include "app/features/dfu/domain/firmware_file_rule.h"
#include "app/features/dfu/domain/gbl_image.h"
#include "app/ota_updater/general_exception.h"
#include "platform/ble/simulated/profiles/firmware_profiles.h"
#include "base/async/clock.h"
#include "base/async/signal_wait.h"
#include "platform/nordic_dfu/dfu_package.h"

#include <QFileInfo>

#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace korvane::cli {

namespace {

    const QString kUpdateUsage = QStringLiteral("update MAC FILE  [--demo] [--scenario FILE] [--replay FILE [--speed N]]");
    // the firmware page's words for a file of another kind
    const QString kFileRule = QStringLiteral("Only .zip and .gbl firmware files can be selected.");
    // an update ends on its own (every wait of it is bounded); this only guards against a stall
    constexpr std::chrono::minutes kUpdateLimit{30};

    QString progressLine(const DFUProgress& report)
    {
        switch (report.state) {
        case DFUState::idle:
            return QStringLiteral("idle");
        case DFUState::uploading:
            return QStringLiteral("progress %1%").arg(report.percent)
                + (report.parts > 1 ? QStringLiteral(" (part %1 of %2)").arg(report.part).arg(report.parts)
                                    : QString());
        case DFUState::completed:
            return QStringLiteral("completed %1%").arg(report.percent);
        case DFUState::failed:
            return QStringLiteral("failed at %1%").arg(report.percent)
                + (report.message ? QStringLiteral(": ") + *report.message : QString())
                + (report.reason ? QStringLiteral(" (reason: %1)").arg(failureReasonKey(*report.reason)) : QString());
        }
        return {};
    }

    // How many firmware bytes the update sends: the images of a package, the whole OTA image; 0
    // when unknown (a package that cannot be read is refused later by the update itself).
    qint64 firmwareBytes(const QString& file)
    {
        if (file.endsWith(QStringLiteral(".gbl"), Qt::CaseInsensitive)) {
            return QFileInfo(file).size();
        }
        try {
            return DfuPackage::fromFile(file).totalFirmwareBytes();
        } catch (const std::exception&) {
            return 0;
        }
    }

    // The progress of the upload on a terminal: one bar redrawn in place with the bytes sent, the
    // speed and the time left; the final line stays.
    class ProgressBar {
    public:
        explicit ProgressBar(qint64 totalBytes)
            : m_total(totalBytes)
            , m_line(out())
        {
        }

        void show(int percent)
        {
            const std::int64_t now = m_clock->nowMicros();
            const qint64 done = m_total * std::clamp(percent, 0, 100) / 100;
            if (m_startMicros < 0) {
                m_startMicros = now;
                m_startBytes = done;
            }
            const double seconds = double(now - m_startMicros) / 1e6;
            const double speed = seconds >= 0.5 && done > m_startBytes ? double(done - m_startBytes) / seconds : 0.0;
            m_line.show(progressBar(percent, done, m_total, speed));
        }
        void clear() { m_line.clear(); }

    private:
        qint64 m_total;
        StatusLine m_line;
        std::shared_ptr<Clock> m_clock = systemClock();
        std::int64_t m_startMicros = -1;
        qint64 m_startBytes = 0;
    };

    QCoro::Task<int> runUpdate(QStringList arguments)
    {
        const QStringList radio = takeRadioArguments(arguments);
        if (arguments.size() != 2) {
            throw UsageMistake(QStringLiteral("A MAC address and a firmware file are needed."));
        }
        const QString mac = macArgument(arguments[0]);
        const QString file = arguments[1];
        if (!isSelectableFirmwareFile(file)) {
            throw FileRejected(kFileRule);
        }
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            throw UsageMistake(QStringLiteral("Cannot read the firmware file \"%1\".").arg(file));
        }
        if (firmwareFileKind(file) == FirmwareFileKind::image) {
            // checked as the device's loader checks it, before any radio work
            std::optional<GblFault> fault;
            try {
                fault = findGblFaultInFile(file);
            } catch (const std::exception&) {
                throw UsageMistake(QStringLiteral("Cannot read the firmware file \"%1\".").arg(file));
            }
            if (fault) {
                throw FileRejected(QStringLiteral("The file is not a valid .gbl image: %1. No firmware was sent.")
                                       .arg(describeGblFault(*fault)));
            }
        }
        // a bar on a terminal, else one line per step
        std::optional<ProgressBar> bar;
        if (isTerminal(stdout)) {
            bar.emplace(firmwareBytes(file));
        }
        std::shared_ptr<DeviceSession> session;
        int exitCode = 1;
        // a file the device does not take: told once the session is closed
        std::optional<QString> refusal;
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
                    if (bar && report.state == DFUState::uploading) {
                        bar->show(report.percent);
                        return;
                    }
                    if (bar)
                        bar->clear();
                    out() << progressLine(shown) << "\n";
                    out().flush();
                });
            if (!channel->isClosed()) {
                SignalWait signalWait(channel.get(), &DfuProgressChannel::closed, kUpdateLimit);
                co_await signalWait;
            }
            QObject::disconnect(channel.get(), &DfuProgressChannel::progress, channel.get(), nullptr);
            if (bar)
                bar->clear();
            if (!channel->isClosed()) {
                err() << "The update did not end in time.\n";
            }
            exitCode = completed ? 0 : 1;
        } catch (const RadioUnusable&) {
            throw; // one line and its own exit code (main)
        } catch (const DfuRefused& refused) {
            refusal = refused.text() + QStringLiteral(" No firmware was sent.");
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
        if (refusal) {
            throw FileRejected(*refusal);
        }
        co_return exitCode;
    }

} // namespace

CliCommand updateCommand()
{
    return {QStringLiteral("update"), kUpdateUsage,
        QStringLiteral("Updates a device's firmware: a Nordic DFU package (.zip) or a Silicon Labs OTA image "
                       "(.gbl), chosen from the device's services; an image is checked as the device's loader "
                       "checks it, and a file the device does not take is refused, before anything is sent (exit "
                       "2). Shows a progress bar on a terminal, else prints one line per progress step (with the "
                       "part of a package of several), and exits 0 only when the update completed."),
        runUpdate};
}

} // namespace korvane::cli
