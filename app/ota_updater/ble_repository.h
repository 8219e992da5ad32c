#pragma once

#include "platform/ble/ble_central.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace korvane {

// The radio operations of the OTA upload.
class BleRepository {
public:
    static constexpr int kDefaultAttMtu = 23;

    explicit BleRepository(
        std::shared_ptr<BleCentral> central, std::chrono::milliseconds mtuWait = std::chrono::seconds(2))
        : m_central(std::move(central))
        , m_mtuWait(mtuWait)
    {
    }

    // The link's ATT MTU: the current one when above 23, else the first value above 23 that
    // the MTU stream delivers within the wait, else 23.
    QCoro::Task<int> resolveAttMtu(const BlePeripheral& peripheral) const;

    // One write with response to a characteristic of the OTA service (the library's 15 s limit).
    QCoro::Task<> writeDataCharacteristic(
        const BlePeripheral& peripheral, const BleCharacteristic& characteristic, const QByteArray& bytes) const;

private:
    static QCoro::Task<int> waitForMtu(
        std::shared_ptr<BleCentral> central, QString remoteId, std::chrono::milliseconds limit);

    std::shared_ptr<BleCentral> m_central;
    std::chrono::milliseconds m_mtuWait;
};

} // namespace korvane
