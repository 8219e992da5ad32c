#include "platform/ble/heard_device.h"

#include "base/async/signal_wait.h"

#include <QPointer>

#include <algorithm>

namespace korvane {

QCoro::Task<bool> scanUntilHeard(BleCentral& central, QString remoteId, std::chrono::milliseconds limit, const Clock& clock)
{
    using std::chrono::milliseconds;
    if (central.hasHeard(remoteId)) co_return true;
    QPointer<BleCentral> radio(&central);
    const bool startedHere = !central.isScanning();
    if (startedHere) co_await central.startScan();
    const auto deadline = clock.now() + limit;
    while (radio && !radio->hasHeard(remoteId) && clock.now() < deadline) {
        // every scan result (or the limit) wakes the wait; only the wanted address ends it
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - clock.now());
        SignalWait next(radio.data(), &BleCentral::scanResult, std::max(left, milliseconds(1)));
        co_await next;
    }
    const bool heard = radio && radio->hasHeard(remoteId);
    if (radio && startedHere && radio->isScanning()) co_await radio->stopScan();
    co_return heard;
}

} // namespace korvane
