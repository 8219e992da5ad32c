#pragma once

#include "app/ota_updater/firmware_source.h"
#include "app/ota_updater/general_exception.h"
#include "app/ota_updater/ota_characteristics.h"
#include "app/ota_updater/percentage_channel.h"
#include "platform/ble/ble_central.h"

#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcOtaUpdater)

namespace korvane {

// Timing of the OTA upload; the defaults are the production values.
struct OtaTimings {
    // pause between the disconnect after the reboot command and the reconnect
    std::chrono::milliseconds rebootDelay{5000};
    // how long the MTU stream is watched for a negotiated value
    std::chrono::milliseconds mtuWait{2000};
};

// The upload was stopped (SiliconLabsOtaPackage::stop) before it ended.
class OtaUploadStopped : public GeneralException {
public:
    OtaUploadStopped()
        : GeneralException(QStringLiteral("The update was stopped"))
    {
    }
};

// Writes a firmware image to a device with the Silicon Labs Bluetooth OTA service: reboots a
// device that runs its application into OTA mode, then sends the image in chunks of the ATT
// payload size between a start and an end command, publishing a percentage after each chunk.
class SiliconLabsOtaPackage {
public:
    SiliconLabsOtaPackage(
        std::shared_ptr<BleCentral> central, std::shared_ptr<PercentageChannel> percentages, OtaTimings timings = {});

    // Completes when the end command has been written; throws on any failure.
    QCoro::Task<> updateFirmware(BlePeripheral peripheral, std::shared_ptr<const FirmwareSource> source);
    // Stops the running upload before its next write (a write under way still ends): it then throws
    // OtaUploadStopped. Without the end command the loader keeps nothing of the image and waits in
    // OTA mode, where the next upload starts afresh; a device asked to reboot into OTA mode is not
    // connected again.
    void stop() { *m_stopped = true; }

    PercentageChannel* percentageStream() const { return m_percentages.get(); }

    // Chunk size for an ATT MTU: the write payload (MTU − 3), at least 20 bytes.
    static int chunkSizeForMtu(int mtu);
    // (k + 1) / n × 100 rounded to the nearest integer, halves away from zero.
    static int percentAfterChunk(qsizetype chunkIndex, qsizetype chunkCount);

private:
    static QCoro::Task<> upload(std::shared_ptr<BleCentral> central, std::shared_ptr<PercentageChannel> percentages,
        OtaTimings timings, std::shared_ptr<const bool> stopped, BlePeripheral peripheral,
        std::shared_ptr<const FirmwareSource> source);
    static QCoro::Task<> rebootToDfuMode(std::shared_ptr<BleCentral> central, QString remoteId,
        BleCharacteristic control, std::chrono::milliseconds delay, std::shared_ptr<const bool> stopped);
    static QCoro::Task<> disconnectInBackground(std::shared_ptr<BleCentral> central, QString remoteId);

    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<PercentageChannel> m_percentages;
    OtaTimings m_timings;
    std::shared_ptr<bool> m_stopped = std::make_shared<bool>(false);
};

} // namespace korvane
