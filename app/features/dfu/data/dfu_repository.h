#pragma once

#include "app/features/dfu/data/dfu_type_data_source.h"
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

// Picks the technique from the device's services and starts the matching data source.
class DfuRepository final : public IDfuRepository {
public:
    DfuRepository(std::shared_ptr<IDfuTypeDataSource> typeDataSource, std::shared_ptr<BleCentral> central,
        DfuTimings timings = {}, std::shared_ptr<Clock> clock = systemClock());

    QCoro::Task<std::shared_ptr<DfuProgressChannel>> updateFirmware(QString filePath, QString remoteId) override;

private:
    static QCoro::Task<std::shared_ptr<DfuProgressChannel>> update(std::shared_ptr<IDfuTypeDataSource> typeDataSource,
        std::shared_ptr<BleCentral> central, DfuTimings timings, std::shared_ptr<Clock> clock, QString filePath,
        QString remoteId);

    std::shared_ptr<IDfuTypeDataSource> m_typeDataSource;
    std::shared_ptr<BleCentral> m_central;
    DfuTimings m_timings;
    std::shared_ptr<Clock> m_clock;
};

} // namespace korvane
