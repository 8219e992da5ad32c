#pragma once

#include "app/features/dfu/domain/dfu_progress.h"
#include "platform/ble/ble_central.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace korvane {

// One update by one technique. A data source serves a single update: startDfu publishes its
// reports on the progress channel and closes it after the final report (completed or failed).
// A running update keeps its data source alive.
class DfuDataSource {
public:
    virtual ~DfuDataSource() = default;
    // Runs the update; the caller need not wait for it (its outcome arrives on progress()).
    virtual QCoro::Task<> startDfu(BlePeripheral peripheral, QString filePath) = 0;
    virtual std::shared_ptr<DfuProgressChannel> progress() const = 0;
};

} // namespace korvane
