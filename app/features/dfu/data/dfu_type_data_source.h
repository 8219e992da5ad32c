#pragma once

#include "base/async/clock.h"
#include "app/features/dfu/domain/dfu_type.h"
#include "platform/ble/ble_central.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace korvane {

// Decides the update technique of a device from its GATT services.
class IDfuTypeDataSource {
public:
    virtual ~IDfuTypeDataSource() = default;
    // Connects when there is no link, discovers the services and gives the technique of the
    // first service (or included service) that names one. Errors of the radio propagate.
    virtual QCoro::Task<DfuType> fetchDfuType(BlePeripheral peripheral) = 0;
};

// Limits of the detection's connect and discovery; the defaults are the production values.
struct DfuTypeTimings {
    // a device the radio has not heard yet is scanned for this long before the connect
    std::chrono::milliseconds scanTimeout{10'000};
    std::chrono::milliseconds connectTimeout{25'000};
    std::chrono::milliseconds discoverTimeout{25'000};
};

class DfuTypeDataSource final : public IDfuTypeDataSource {
public:
    static constexpr const char* kNordicServiceUuid = "0000fe59-0000-1000-8000-00805f9b34fb";
    static constexpr const char* kOtaServiceUuid = "1d14d6ee-fd63-4fa1-bfa4-8f47b42119f0";

    explicit DfuTypeDataSource(
        std::shared_ptr<BleCentral> central, DfuTypeTimings timings = {}, std::shared_ptr<Clock> clock = systemClock())
        : m_central(std::move(central))
        , m_timings(timings)
        , m_clock(std::move(clock))
    {
    }

    QCoro::Task<DfuType> fetchDfuType(BlePeripheral peripheral) override;

private:
    static QCoro::Task<DfuType> detect(
        std::shared_ptr<BleCentral> central, DfuTypeTimings timings, std::shared_ptr<Clock> clock, QString remoteId);
    // the discovered service's UUID against a UUID text, both in their 128-bit form
    static bool matches(const BleUuid& discovered, const QString& uuidText);

    std::shared_ptr<BleCentral> m_central;
    DfuTypeTimings m_timings;
    std::shared_ptr<Clock> m_clock;
};

} // namespace korvane
