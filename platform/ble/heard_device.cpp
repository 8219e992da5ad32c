#include "platform/ble/heard_device.h"

#include "base/async/signal_wait.h"

#include <QDeadlineTimer>
#include <QPointer>

namespace korvane {

QCoro::Task<bool> scanUntilHeard(BleCentral& central, QString remoteId, std::chrono::milliseconds limit)
{
    if (central.hasHeard(remoteId)) co_return true;
    QPointer<BleCentral> radio(&central);
    const bool startedHere = !central.isScanning();
    if (startedHere) co_await central.startScan();
    const QDeadlineTimer deadline(limit);
    while (radio && !radio->hasHeard(remoteId) && !deadline.hasExpired()) {
        // every scan result (or the limit) wakes the wait; only the wanted address ends it
        SignalWait next(radio.data(), &BleCentral::scanResult, std::chrono::milliseconds(deadline.remainingTime()));
        co_await next;
    }
    const bool heard = radio && radio->hasHeard(remoteId);
    if (radio && startedHere && radio->isScanning()) co_await radio->stopScan();
    co_return heard;
}

} // namespace korvane
