#pragma once

#include "app/features/dfu/data/dfu_data_source.h"
#include "app/ota_updater/silicon_labs_ota_package.h"

#include <chrono>

namespace korvane {

// An update through the Silicon Labs OTA updater: each percentage becomes an uploading report;
// success ends the stream with (completed, 100), any error with (failed, 0, its text form).
class OtaDfuDataSource final : public DfuDataSource, public std::enable_shared_from_this<OtaDfuDataSource> {
public:
    OtaDfuDataSource(std::shared_ptr<BleCentral> central, OtaTimings timings = {},
        std::chrono::milliseconds discoverTimeout = std::chrono::seconds(25));

    QCoro::Task<> startDfu(BlePeripheral peripheral, QString filePath) override;
    std::shared_ptr<DfuProgressChannel> progress() const override { return m_progress; }

private:
    static QCoro::Task<> run(std::shared_ptr<OtaDfuDataSource> self, BlePeripheral peripheral, QString filePath);

    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<PercentageChannel> m_percentages;
    SiliconLabsOtaPackage m_package;
    std::shared_ptr<DfuProgressChannel> m_progress;
    std::chrono::milliseconds m_discoverTimeout;
};

} // namespace korvane
