#include "app/ota_updater/ble_repository.h"

#include "app/ota_updater/silicon_labs_consts.h"

#include <QDeadlineTimer>

#include <qcoro/qcorosignal.h>

namespace korvane {

QCoro::Task<int> BleRepository::resolveAttMtu(const BlePeripheral& peripheral) const
{
    const int current = m_central->mtu(peripheral.remoteId);
    if (current > kDefaultAttMtu) {
        co_return current;
    }
    co_return co_await waitForMtu(m_central, peripheral.remoteId, m_mtuWait);
}

QCoro::Task<int> BleRepository::waitForMtu(std::shared_ptr<BleCentral> central, QString remoteId,
                                           std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        const auto remaining = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        const auto change = co_await qCoro(central.get(), &BleCentral::mtuChanged, remaining);
        if (!change) {
            break;
        }
        const auto& [id, mtu] = *change;
        if (id == remoteId && mtu > kDefaultAttMtu) {
            co_return mtu;
        }
    }
    co_return kDefaultAttMtu;
}

QCoro::Task<> BleRepository::writeDataCharacteristic(const BlePeripheral& peripheral,
                                                     const BleCharacteristic& characteristic,
                                                     const QByteArray& bytes) const
{
    auto central = m_central;
    co_await central->write(peripheral.remoteId, SiliconLabsConsts::dfuService(), characteristic.uuid, bytes, true,
                            BleCentral::kDefaultGattTimeout);
}

} // namespace korvane
