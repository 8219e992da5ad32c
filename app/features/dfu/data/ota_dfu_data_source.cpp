/*
 * Runs one over-the-air update as a coroutine and turns its course into progress reports.
 * Percentages from the updater pass through a subscription to the progress channel, and stop
 * requests travel the other way to the package. Whatever way the upload ends, control reaches one
 * place that publishes a single final report and then closes the channel.
 */
#include "app/features/dfu/data/ota_dfu_data_source.h"

#include "base/async/subscription.h"

namespace korvane {

// The central is copied into m_central before it is moved into m_package, and m_percentages exists
// before m_package uses it. Both rest on the order in which the header declares the members.
OtaDfuDataSource::OtaDfuDataSource(
    std::shared_ptr<BleCentral> central, OtaTimings timings, std::chrono::milliseconds discoverTimeout)
    : m_central(central)
    , m_percentages(std::make_shared<PercentageChannel>())
    , m_package(std::move(central), m_percentages, timings)
    , m_progress(std::make_shared<DfuProgressChannel>())
    , m_discoverTimeout(discoverTimeout)
{
}

QCoro::Task<> OtaDfuDataSource::startDfu(BlePeripheral peripheral, QString filePath)
{
    // The object must be owned by a shared_ptr here. The coroutine holds that pointer as a
    // parameter, so the members it uses outlive a caller that lets go of the data source.
    return run(shared_from_this(), std::move(peripheral), std::move(filePath));
}

QCoro::Task<> OtaDfuDataSource::run(std::shared_ptr<OtaDfuDataSource> self, BlePeripheral peripheral, QString filePath)
{
    self->m_progress->publish({DFUState::idle, 0, std::nullopt, std::nullopt});
    auto progress = self->m_progress;
    Subscription percentages
        = subscribe(self->m_percentages.get(), &PercentageChannel::percentage, progress.get(), [progress](int percent) {
              progress->publish({DFUState::uploading, percent, std::nullopt, std::nullopt});
          });
    // a stop request reaches the upload before its next write
    Subscription stop = subscribe(progress.get(), &DfuProgressChannel::stopRequested, progress.get(),
        [package = &self->m_package] { package->stop(); });
    // A stop requested before the subscription above has already sent its signal, so only the flag
    // still tells of it.
    if (progress->isStopRequested()) {
        self->m_package.stop();
    }
    std::optional<QString> failure;
    bool stopped = false;
    try {
        co_await self->m_central->discoverServices(peripheral.remoteId, false, self->m_discoverTimeout);
        const std::shared_ptr<const FirmwareSource> source = std::make_shared<FileFirmwareSource>(filePath);
        co_await self->m_package.updateFirmware(peripheral, source);
    } catch (const OtaUploadStopped&) {
        stopped = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // The final report has to come before close(), since the channel drops what is published
    // afterwards.
    if (stopped) {
        progress->publish({DFUState::failed, 0, std::nullopt, DfuFailureReason::aborted});
    } else if (failure) {
        progress->publish({DFUState::failed, 0, failure, std::nullopt});
    } else {
        progress->publish({DFUState::completed, 100, std::nullopt, std::nullopt});
    }
    percentages.cancel();
    stop.cancel();
    progress->close();
}

} // namespace korvane
