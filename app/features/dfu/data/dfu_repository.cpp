/*
 * Starts a firmware update in a fixed order: claim the device, detect its technique, check the
 * file, build the matching data source and start it. The claim outlives the call, because the
 * handler on the progress channel's closed signal holds a copy. The checks here throw before the
 * data source starts. On success the caller gets the progress channel while the update goes on.
 */
#include "app/features/dfu/data/dfu_repository.h"

#include "app/features/dfu/data/nordic_dfu_data_source.h"
#include "app/features/dfu/data/ota_dfu_data_source.h"
#include "app/features/dfu/domain/dfu_refused.h"
#include "app/features/dfu/domain/firmware_file_rule.h"
#include "app/ota_updater/general_exception.h"

namespace korvane {

DfuRepository::DfuRepository(std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central,
    DfuTimings timings, std::shared_ptr<Clock> clock, std::shared_ptr<RunningUpdates> running)
    : m_typeDataSource(std::move(typeDataSource))
    , m_central(std::move(central))
    , m_timings(timings)
    , m_clock(std::move(clock))
    , m_running(std::move(running))
{
}

// Hands copies of the shared members to a static coroutine, so a call in progress does not depend
// on this object staying alive.
QCoro::Task<std::shared_ptr<DfuProgressChannel>> DfuRepository::updateFirmware(QString filePath, QString remoteId)
{
    return update(m_typeDataSource, m_central, m_timings, m_clock, m_running, std::move(filePath), std::move(remoteId));
}

void DfuRepository::checkFileFor(DfuType type, const QString& filePath)
{
    // Only the file name is looked at, without regard to case: "App.ZIP" passes and "app.gbl" is
    // refused.
    if (type == DfuType::nordic && !filePath.toLower().endsWith(QStringLiteral(".zip"))) {
        throw DfuRefused(DfuFailureReason::needsPackage,
            QStringLiteral("This device takes only .zip firmware packages (Nordic DFU)."), std::nullopt,
            QStringLiteral("Для Nordic DFU требуется файл прошивки с расширением .zip"));
    }
    if (type == DfuType::ota) {
        // an image is checked whole before its first byte goes out: the loader would take all of
        // it and only then refuse it
        if (firmwareFileKind(filePath) == FirmwareFileKind::package) {
            throw DfuRefused(DfuFailureReason::needsImage,
                QStringLiteral("This device takes only .gbl firmware images (Silicon Labs OTA)."));
        }
        // The fault goes into the exception as a value besides the text, so a handler can tell
        // which one it was without parsing the message.
        if (const auto fault = findGblFaultInFile(filePath)) {
            throw DfuRefused(DfuFailureReason::invalidImage,
                QStringLiteral("The file is not a valid .gbl image: %1.").arg(describeGblFault(*fault)), fault);
        }
    }
}

QCoro::Task<std::shared_ptr<DfuProgressChannel>> DfuRepository::update(
    std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central, DfuTimings timings,
    std::shared_ptr<Clock> clock, std::shared_ptr<RunningUpdates> running, QString filePath, QString remoteId)
{
    // held until the update has ended (its stream closed); released on any refusal below
    std::shared_ptr<RunningUpdates::Claim> claim = running->claim(remoteId);
    if (!claim) {
        throw DfuRefused(DfuFailureReason::busy, QStringLiteral("An update of %1 is still running.").arg(remoteId));
    }
    const BlePeripheral handle{remoteId, {}};
    // The first wait in this function. The claim is already held, so a second call for the same
    // device during detection is refused as busy.
    const DfuType type = co_await typeDataSource->fetchDfuType(handle);

    std::shared_ptr<DfuDataSource> dataSource;
    switch (type) {
    case DfuType::none:
        throw GeneralException(QStringLiteral("Сервис DFU на устройстве не найден"));
    case DfuType::nordic:
        // The check needs the detected technique, and it runs before the data source is built, so
        // a refused file starts no update.
        checkFileFor(type, filePath);
        dataSource = std::make_shared<NordicDfuDataSource>(
            std::make_shared<DfuProgressChannel>(), std::make_shared<NordicDfuClient>(central, timings.nordic, clock));
        break;
    case DfuType::ota:
        checkFileFor(type, filePath);
        dataSource = std::make_shared<OtaDfuDataSource>(central, timings.ota, timings.otaDiscoverTimeout);
        break;
    }
    std::shared_ptr<DfuProgressChannel> channel = dataSource->progress();
    // Connected before the start, so that even a close during the first stretch of startDfu
    // releases the claim. The lambda's copy keeps the device claimed after this function returns,
    // and the lambda is mutable because reset() changes that copy.
    QObject::connect(channel.get(), &DfuProgressChannel::closed, channel.get(), [claim]() mutable { claim.reset(); });
    // runs up to its first wait now; the caller subscribes to what it publishes after that
    dataSource->startDfu(handle, filePath);
    // The task of startDfu is not awaited, so the caller learns the outcome of the update through
    // this channel.
    co_return channel;
}

} // namespace korvane
