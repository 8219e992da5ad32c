/*
 * Drives a firmware upload from start to finish as coroutines over the radio object. The services
 * found on the device decide the path: with a control but no data characteristic it is first
 * rebooted, reconnected and discovered again. The MTU then fixes the chunk size, and the chunks
 * are written one by one between a start and an end command. A shared stop flag is checked between
 * these steps, so stopping takes effect at the next check and not in the middle of a write.
 */
#include "app/ota_updater/silicon_labs_ota_package.h"

#include "base/async/timeout.h"
#include "app/ota_updater/ble_repository.h"
#include "app/ota_updater/general_exception.h"
#include "app/ota_updater/silicon_labs_consts.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcOtaUpdater, "korvane.ota")

namespace korvane {

namespace {
    constexpr int kMinimumChunkSize = 20;
    // An ATT write spends 3 bytes on its opcode and attribute handle, so the default MTU of 23
    // leaves the 20 bytes used as the minimum.
    constexpr int kAttWriteHeader = 3;

    // Ends the calling coroutine by exception if stop() was called. The flag is shared with the
    // package object and is not reset here, so an object once stopped refuses later uploads too.
    void throwIfStopped(const std::shared_ptr<const bool>& stopped)
    {
        if (*stopped) {
            throw OtaUploadStopped();
        }
    }
} // namespace

SiliconLabsOtaPackage::SiliconLabsOtaPackage(
    std::shared_ptr<BleCentral> central, std::shared_ptr<PercentageChannel> percentages, OtaTimings timings)
    : m_central(std::move(central))
    , m_percentages(std::move(percentages))
    , m_timings(timings)
{
}

// An MTU of 247 gives chunks of 244 bytes; an MTU of 23 or less gives 20.
int SiliconLabsOtaPackage::chunkSizeForMtu(int mtu) { return std::max(mtu - kAttWriteHeader, kMinimumChunkSize); }

int SiliconLabsOtaPackage::percentAfterChunk(qsizetype chunkIndex, qsizetype chunkCount)
{
    // integer form of round((k + 1) * 100 / n) with halves rounded up (all values are positive)
    const qint64 done = chunkIndex + 1;
    // Adding half the divisor before dividing does the rounding: the first of 8 chunks gives (200
    // + 8) / 16 = 13 for 12.5%, and the last gives 1608 / 16 = 100. The count must not be zero,
    // which holds in the upload loop because it runs only when there are chunks.
    return int((200 * done + chunkCount) / (2 * qint64(chunkCount)));
}

QCoro::Task<> SiliconLabsOtaPackage::updateFirmware(
    BlePeripheral peripheral, std::shared_ptr<const FirmwareSource> source)
{
    // everything the upload needs is handed over by value: it does not rely on this object
    return upload(m_central, m_percentages, m_timings, m_stopped, std::move(peripheral), std::move(source));
}

QCoro::Task<> SiliconLabsOtaPackage::upload(std::shared_ptr<BleCentral> central,
    std::shared_ptr<PercentageChannel> percentages, OtaTimings timings, std::shared_ptr<const bool> stopped,
    BlePeripheral peripheral, std::shared_ptr<const FirmwareSource> source)
{
    throwIfStopped(stopped);
    const QString remoteId = peripheral.remoteId;
    OtaCharacteristics found = findCharacteristics(central->services(remoteId));

    if (found.control && !found.data) {
        // the device runs its application: reboot it into OTA mode first
        bool rebooted = true;
        try {
            co_await rebootToDfuMode(central, remoteId, *found.control, timings.rebootDelay, stopped);
        } catch (const OtaUploadStopped&) {
            // OtaUploadStopped is also a std::exception, so without this earlier handler a stop
            // would be reported as a failed reboot.
            throw;
        } catch (const std::exception& error) {
            // The underlying cause goes only to the log; the caller gets the general reboot error
            // thrown below.
            qCDebug(lcOtaUpdater).noquote() << QString::fromUtf8(error.what());
            rebooted = false;
        }
        if (!rebooted) {
            throw GeneralException(QStringLiteral("Error rebooting to DFU mode"));
        }
        // The earlier list describes the running application, so the services are discovered again
        // on the new connection. Both characteristics must be present this time, or the device did
        // not come up in OTA mode.
        const QList<BleService> services = co_await central->discoverServices(remoteId, false);
        found = findCharacteristics(services);
        if (!found.control || !found.data) {
            throw GeneralException(QStringLiteral("Error rebooting to DFU mode"));
        }
    }
    if (!found.control) {
        throw GeneralException(QStringLiteral("OTA control characteristic missing"));
    }
    const BleCharacteristic control = *found.control;
    // Data is set here: a control without data went through the reboot branch, which throws unless
    // both were found, and a missing control has just thrown.
    const BleCharacteristic data = *found.data;

    const BleRepository repository(central, timings.mtuWait);
    // Asked only now because a reboot replaces the link, and an MTU belongs to one connection.
    const int mtu = co_await repository.resolveAttMtu(peripheral);
    // The file is read before the start command, so an unreadable file fails before the transfer
    // is opened on the device.
    const QList<QByteArray> chunks = source->getFirmwareChunks(chunkSizeForMtu(mtu));

    throwIfStopped(stopped);
    co_await central->write(remoteId, SiliconLabsConsts::dfuService(), control.uuid,
        QByteArray(1, SiliconLabsConsts::kStartOrRebootCommand), true);
    const qsizetype count = chunks.size();
    for (qsizetype k = 0; k < count; ++k) {
        throwIfStopped(stopped);
        const QByteArray& chunk = chunks.at(k);
        qCDebug(lcOtaUpdater).noquote() << QStringLiteral("Writing package number %1 of %2. Packet length %3 bytes")
                                               .arg(k)
                                               .arg(count)
                                               .arg(chunk.size());
        // Each write is awaited before the next begins, which keeps the chunks in order and lets a
        // percentage go out only for data already written.
        co_await repository.writeDataCharacteristic(peripheral, data, chunk);
        const int percent = percentAfterChunk(k, count);
        qCDebug(lcOtaUpdater).noquote() << QStringLiteral("Progress: %1%").arg(percent);
        percentages->publish(percent);
    }
    // Last chance to stop: a stop during the final chunk still withholds the end command.
    throwIfStopped(stopped);
    co_await central->write(
        remoteId, SiliconLabsConsts::dfuService(), control.uuid, QByteArray(1, SiliconLabsConsts::kEndCommand), true);

    // the device restarts with the new image on its own; the link is released in the background
    disconnectInBackground(central, remoteId);
}

// Sends the reboot command, drops the link, pauses and connects again. An error in any step leaves
// as an exception, which upload() turns into its reboot error unless it is a stop.
QCoro::Task<> SiliconLabsOtaPackage::rebootToDfuMode(std::shared_ptr<BleCentral> central, QString remoteId,
    BleCharacteristic control, std::chrono::milliseconds delay, std::shared_ptr<const bool> stopped)
{
    // The byte is the same as the start command of an upload; a device running its application
    // takes it as the request to reboot.
    co_await central->write(remoteId, SiliconLabsConsts::dfuService(), control.uuid,
        QByteArray(1, SiliconLabsConsts::kStartOrRebootCommand), true);
    co_await central->disconnect(remoteId, true);
    co_await sleepFor(delay);
    // stopped meanwhile: the device waits in OTA mode for whoever connects next
    throwIfStopped(stopped);
    co_await central->connect(remoteId);
}

QCoro::Task<> SiliconLabsOtaPackage::disconnectInBackground(std::shared_ptr<BleCentral> central, QString remoteId)
{
    // Nobody awaits this task, so a failure is logged here and cannot turn a finished upload into
    // a failed one.
    try {
        co_await central->disconnect(remoteId, true);
    } catch (const std::exception& error) {
        qCDebug(lcOtaUpdater).noquote()
            << QStringLiteral("Disconnect after the upload failed: %1").arg(QString::fromUtf8(error.what()));
    }
}

} // namespace korvane
