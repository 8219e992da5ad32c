#pragma once

#include "app/features/dfu/data/dfu_type_data_source.h"
#include "app/features/dfu/data/running_updates.h"
#include "app/features/dfu/domain/i_dfu_repository.h"
#include "app/ota_updater/silicon_labs_ota_package.h"
#include "platform/nordic_dfu/nordic_dfu_client.h"

#include <memory>

namespace korvane {

// Timing of an update by either technique; the defaults are the production values.
struct DfuTimings {
    std::chrono::milliseconds otaDiscoverTimeout{25'000};
    OtaTimings ota;
    NordicDfuTimings nordic;
};

// Picks the technique from the device's services, checks the file against it and starts the
// matching data source. One update per device at a time (`running`, shared by the repositories of
// one application).
class DfuRepository final : public IDfuRepository {
public:
    DfuRepository(std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central,
        DfuTimings timings = {}, std::shared_ptr<Clock> clock = systemClock(),
        std::shared_ptr<RunningUpdates> running = std::make_shared<RunningUpdates>());

    QCoro::Task<std::shared_ptr<DfuProgressChannel>> updateFirmware(QString filePath, QString remoteId) override;

    // Refuses (DfuRefused) a file the technique cannot take: for Nordic DFU anything but a ".zip",
    // for the OTA loader a ".zip" package or an image its loader would refuse. Throws
    // FirmwareFileError when an image cannot be read.
    static void checkFileFor(DfuType type, const QString& filePath);

private:
    static QCoro::Task<std::shared_ptr<DfuProgressChannel>> update(std::shared_ptr<IDfuTypeDataSource> typeDataSource,
        std::shared_ptr<BleCentral> central, DfuTimings timings, std::shared_ptr<Clock> clock,
        std::shared_ptr<RunningUpdates> running, QString filePath, QString remoteId);

    std::shared_ptr<IDfuTypeDataSource> m_typeDataSource;
    std::shared_ptr<BleCentral> m_central;
    DfuTimings m_timings;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<RunningUpdates> m_running;
};

} // namespace korvane
