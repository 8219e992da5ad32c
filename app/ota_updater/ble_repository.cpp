/*
 * Determines how large an ATT packet a link allows and writes firmware data to the OTA service. An
 * MTU the radio already knows is used at once if it exceeds the default. Otherwise a short-lived
 * watcher listens to the radio's MTU signal for a limited time, and whatever it has stored when
 * the wait ends decides the result.
 */
#include "app/ota_updater/ble_repository.h"

#include "app/ota_updater/silicon_labs_consts.h"
#include "base/async/signal_wait.h"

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

namespace {

    // Signals the first MTU above the default that the radio reports for one device. It listens
    // for the whole wait, so values reported in a burst are not missed.
    class MtuWatcher : public QObject {
        Q_OBJECT
    public:
        MtuWatcher(BleCentral* central, QString remoteId)
            : m_remoteId(std::move(remoteId))
        {
            connect(central, &BleCentral::mtuChanged, this, [this](const QString& id, int mtu) {
                // Only the first match is stored: if this device reports 23, 185 and then 247, 23
                // fails the comparison, 185 is kept and 247 is ignored, so found() fires at most
                // once.
                if (!m_value && id == m_remoteId && mtu > BleRepository::kDefaultAttMtu) {
                    m_value = mtu;
                    Q_EMIT found();
                }
            });
        }
        std::optional<int> value() const { return m_value; }

    Q_SIGNALS:
        void found();

    private:
        QString m_remoteId;
        std::optional<int> m_value;
    };

} // namespace

QCoro::Task<int> BleRepository::waitForMtu(
    std::shared_ptr<BleCentral> central, QString remoteId, std::chrono::milliseconds limit)
{
    // The coroutine frame owns the watcher, so it survives the suspension below and its connection
    // to the radio ends with the coroutine.
    const auto watcher = std::make_unique<MtuWatcher>(central.get(), remoteId);
    SignalWait signalWait(watcher.get(), &MtuWatcher::found, limit);
    co_await signalWait;
    // The stored value is still empty if the limit passed without a match, which gives 23.
    co_return watcher->value().value_or(kDefaultAttMtu);
}

QCoro::Task<> BleRepository::writeDataCharacteristic(
    const BlePeripheral& peripheral, const BleCharacteristic& characteristic, const QByteArray& bytes) const
{
    // The local shared pointer keeps the radio object alive during the write, even if this
    // repository is destroyed meanwhile.
    auto central = m_central;
    co_await central->write(peripheral.remoteId, SiliconLabsConsts::dfuService(), characteristic.uuid, bytes, true,
        BleCentral::kDefaultGattTimeout);
}

} // namespace korvane

#include "ble_repository.moc"
