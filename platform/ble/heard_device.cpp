/*
 * Waits, by scanning if need be, until the radio has heard one address or the limit passes, and
 * leaves a scan that was already running untouched.
 */
#include "platform/ble/heard_device.h"

#include "base/async/deadline.h"
#include "base/async/signal_wait.h"

#include <QPointer>

namespace korvane {

QCoro::Task<bool> scanUntilHeard(
    BleCentral& central, QString remoteId, std::chrono::milliseconds limit, const Clock& clock)
{
    if (central.hasHeard(remoteId))
        co_return true;
    // The radio may be destroyed during a wait; the pointer then turns null, which ends the loop
    // with false.
    QPointer<BleCentral> radio(&central);
    const bool startedHere = !central.isScanning();
    if (startedHere)
        co_await central.startScan();
    const auto deadline = clock.now() + limit;
    while (radio && !radio->hasHeard(remoteId) && clock.now() < deadline) {
        // every scan result (or the limit) wakes the wait; only the wanted address ends it
        SignalWait next(radio.data(), &BleCentral::scanResult, timeLeft(clock, deadline));
        co_await next;
    }
    const bool heard = radio && radio->hasHeard(remoteId);
    if (radio && startedHere && radio->isScanning())
        co_await radio->stopScan();
    co_return heard;
}

} // namespace korvane
