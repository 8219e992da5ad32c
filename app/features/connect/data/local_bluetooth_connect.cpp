/*
 * Opens and closes the GATT link to one device through a limited series of attempts. connect()
 * waits for an unfinished disconnect, takes a token and runs connectBody under one overall time
 * limit; the body drops the old link, then each attempt scans, pauses the radio, connects and
 * checks that the link exists. Failed steps add reason lines that become the message of the final
 * error. Calls share the interrupt flag, the connecting flag and the tokens, which tell an
 * interrupted call from the one that replaced it.
 */
#include "app/features/connect/data/local_bluetooth_connect.h"

#include "app/features/connect/data/bluetooth_connect_exceptions.h"
#include "base/async/deadline.h"
#include "base/async/signal_wait.h"
#include "platform/ble/heard_device.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConnect, "korvane.connect")

namespace korvane {

namespace {

    using namespace std::chrono;
    using ms = milliseconds;

    ms scale(ms value, double factor)
    {
        // Never below 1 ms, so that no wait or poll step shrinks to nothing: 50 ms at factor 0.001
        // gives 0.05, which rounds to 0 and becomes 1.
        return ms(std::max<std::int64_t>(1, std::llround(double(value.count()) * factor)));
    }

    QString reasonLine(int attempt, const QString& suffix)
    {
        return QStringLiteral("попытка %1%2").arg(attempt).arg(suffix);
    }

} // namespace

LocalBluetoothConnectTiming LocalBluetoothConnectTiming::scaled(double factor) const
{
    LocalBluetoothConnectTiming t = *this;
    // The pointers refer to the copy, so the original timing stays as it was. The number of
    // attempts is a count, not a duration, and isn't scaled.
    for (ms* value : {&t.previousDisconnectWait, &t.wholeConnect, &t.resumeScanning, &t.primeResume, &t.primeStartScan,
             &t.primeDwell, &t.primePoll, &t.hearDevice, &t.pauseRadio, &t.settleAfterPause, &t.gattConnect,
             &t.betweenAttempts, &t.hardDisconnectCall, &t.linkDropWait, &t.linkDropPoll, &t.settleAfterDisconnect}) {
        *value = scale(*value, factor);
    }
    return t;
}

QString LocalBluetoothConnect::kWholeConnectTimeoutText()
{
    return QStringLiteral("таймаут 45 с на экране «Подключение» (скан/connect не завершились)");
}

LocalBluetoothConnect::LocalBluetoothConnect(std::shared_ptr<BleCentral> central,
    std::shared_ptr<DeviceScanner> scanner, LocalBluetoothConnectTiming timing, std::shared_ptr<Clock> clock)
    : m_central(std::move(central))
    , m_scanner(std::move(scanner))
    , m_timing(timing)
    , m_clock(std::move(clock))
{
}

QCoro::Task<> LocalBluetoothConnect::connect(QString remoteId)
{
    // Keeps the object alive across the suspensions below; it must therefore be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    if (m_connecting) {
        throw ConcurentBluetoothConnection(StackTrace::current());
    }
    // The wait is limited by previousDisconnectWait, so a disconnect that hangs delays the new
    // connect but can't block it.
    if (auto pending = m_pendingDisconnect; pending && !pending->done) {
        // an earlier disconnect is still tearing the link down; its outcome does not matter here
        SignalWait signalWait(
            &pending->finished, &detail::CompletionNotifier::completed, m_timing.previousDisconnectWait);
        co_await signalWait;
    }
    if (m_connecting) {
        // another connect started while this one waited
        throw ConcurentBluetoothConnection(StackTrace::current());
    }
    m_connecting = true;
    m_interrupt = false;
    // Interrupting clears m_connecting before the old body has stopped, so two calls can overlap.
    // If call 1 is interrupted and call 2 starts, m_activeToken is 2, and call 1 skips the cleanup
    // below when it ends.
    const Token token = ++m_lastToken;
    m_activeToken = token;

    std::exception_ptr error;
    // The error is stored because co_await isn't allowed inside a catch handler and the cleanup
    // has to await.
    try {
        // The body gets its own self because it can run on after the time limit has ended this
        // wait. On that timeout the reason lines gathered so far are not reported.
        co_await withTimeout(connectBody(self, remoteId, token), m_timing.wholeConnect,
            [] { throw FailedConnectToDevice(kWholeConnectTimeoutText()); });
    } catch (...) {
        error = std::current_exception();
    }

    // A newer call started while this one was interrupted: the flags, the radio and the link are
    // that call's now, and it resumes scanning when it ends.
    if (m_activeToken == token) {
        const bool linked = m_central->isConnected(remoteId);
        // an abandoned body stops at its next check
        m_activeToken = 0;
        m_connecting = false;
        m_interrupt = false;
        // The attempts pause the radio, so scanning has to be restarted when no link came of them;
        // with a link it is left paused.
        if (!linked) {
            co_await resumeScanningQuietly(self, m_timing.resumeScanning);
        }
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<> LocalBluetoothConnect::connectBody(
    std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token)
{
    // Starts from a dropped link, so that a leftover connection isn't mistaken for the result of
    // the first attempt.
    co_await hardDisconnect(self, remoteId);
    if (self->stopRequested(token)) {
        throw FailedConnectToDevice(QStringLiteral("подключение прервано до начала попыток"));
    }
    auto reasons = std::make_shared<QStringList>();
    if (co_await attemptSequence(self, remoteId, token, reasons)) {
        co_return;
    }
    throw FailedConnectToDevice(
        reasons->isEmpty() ? QStringLiteral("все 3 попыток неудачны, причина не зафиксирована") : reasons->join(u'\n'));
}

QCoro::Task<bool> LocalBluetoothConnect::attemptSequence(
    std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token, std::shared_ptr<QStringList> reasons)
{
    // With three attempts there are two pauses, after the first and the second; the last failure
    // returns without one.
    const int attempts = self->m_timing.attempts;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (self->stopRequested(token)) {
            reasons->append(reasonLine(attempt, QStringLiteral(": прервано")));
            co_return false;
        }
        co_await prime(self, attempt, token, reasons);
        if (self->stopRequested(token)) {
            reasons->append(reasonLine(attempt, QStringLiteral(": прервано после скана")));
            co_return false;
        }
        if (attempt == 1 && !self->m_central->hasHeard(remoteId)) {
            // BlueZ connects only to a device it has heard (a device whose address just changed, or
            // one not heard since the program started, is refused at once): scan on until it is.
            // A device still not heard is tried anyway; the radio's refusal becomes the reason
            // line, and later attempts rely on their priming scan (an absent device fails sooner).
            co_await scanUntilHeard(*self->m_central, remoteId, self->m_timing.hearDevice, *self->m_clock);
        }
        if (co_await tryGattConnect(self, remoteId, attempt, token, reasons)) {
            co_return true;
        }
        // Covers the returns of tryGattConnect that leave the link alone, such as connect() ending
        // while isConnected is false.
        co_await releaseLink(self, remoteId, token);
        if (attempt < attempts && !self->stopRequested(token)) {
            co_await sleepFor(self->m_timing.betweenAttempts);
        }
    }
    co_return false;
}

// Scans for a while before an attempt. A scan that fails to start adds a reason line but doesn't
// end the attempt, which goes on to connect without the dwell.
QCoro::Task<> LocalBluetoothConnect::prime(
    std::shared_ptr<LocalBluetoothConnect> self, int attempt, Token token, std::shared_ptr<QStringList> reasons)
{
    const auto& timing = self->m_timing;
    try {
        co_await withTimeout(self->m_scanner->resumeScanning(), timing.primeResume);
        // The scanner's resume can complete without the radio scanning, so the scan is then
        // started directly on the central.
        if (!self->m_central->isScanning()) {
            co_await withTimeout(self->m_central->startScan(), timing.primeStartScan);
        }
    } catch (const std::exception& error) {
        qCDebug(lcConnect).noquote() << "Prime scan failed: " + errorTextOf(error);
        reasons->append(reasonLine(attempt, QStringLiteral(": скан не стартовал: ") + errorTextOf(error)));
        co_return;
    }
    qCDebug(lcConnect).noquote() << "Priming connect mode for 2s";
    const Clock& clock = *self->m_clock;
    const auto deadline = clock.now() + timing.primeDwell;
    while (clock.now() < deadline && !self->stopRequested(token)) {
        // Sleeping in short slices lets an interruption be noticed within one poll step. The last
        // slice is cut to the time left: with 120 ms to go and a 200 ms step it sleeps 120 ms.
        co_await sleepFor(std::min(timing.primePoll, timeLeft(clock, deadline)));
    }
}

// Makes one attempt and returns true only for a link confirmed by isConnected. The stop request is
// checked again after each awaited step, since an interruption can arrive during any suspension.
QCoro::Task<bool> LocalBluetoothConnect::tryGattConnect(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId,
    int attempt, Token token, std::shared_ptr<QStringList> reasons)
{
    const auto& timing = self->m_timing;
    const QString interruptedBeforeGatt = QStringLiteral(": прервано перед GATT");
    try {
        co_await withTimeout(self->m_scanner->pauseRadio(), timing.pauseRadio);
        if (self->stopRequested(token)) {
            reasons->append(reasonLine(attempt, interruptedBeforeGatt));
            co_return false;
        }
        co_await sleepFor(timing.settleAfterPause);
        if (self->stopRequested(token)) {
            reasons->append(reasonLine(attempt, interruptedBeforeGatt));
            co_return false;
        }
        qCDebug(lcConnect).noquote() << QStringLiteral("Connect attempt %1 of %2").arg(attempt).arg(timing.attempts);
        // Read before connecting only to choose the reason text if no link exists afterwards.
        const bool linkedBefore = self->m_central->isConnected(remoteId);
        // The limit is given to the radio and also enforced here, so the wait ends even if the
        // radio doesn't keep to it.
        co_await withTimeout(self->m_central->connect(remoteId, timing.gattConnect), timing.gattConnect);
        if (self->stopRequested(token)) {
            // The link may have come up just as the interruption arrived, so it is dropped before
            // the attempt is given up.
            co_await releaseLink(self, remoteId, token);
            reasons->append(reasonLine(attempt, QStringLiteral(": прервано после connect()")));
            co_return false;
        }
        if (self->m_central->isConnected(remoteId)) {
            co_return true;
        }
        reasons->append(reasonLine(attempt,
            linkedBefore ? QStringLiteral(": connect() вернул успех без нового линка (stale GATT)")
                         : QStringLiteral(": connect() завершился, но isConnected=false")));
        co_return false;
    } catch (const TimeoutException& error) {
        // The try block covers pauseRadio too, so its failures also end up among these reason
        // lines.
        reasons->append(reasonLine(attempt, QStringLiteral(": timeout connect: ") + error.message()));
    } catch (const BleTimeoutError& error) {
        reasons->append(reasonLine(attempt, QStringLiteral(": timeout connect: ") + QString::fromUtf8(error.what())));
    } catch (const BleError& error) {
        reasons->append(reasonLine(attempt, QStringLiteral(": BleError ") + QString::fromUtf8(error.what())));
    } catch (const std::exception& error) {
        reasons->append(reasonLine(attempt, QStringLiteral(": ") + errorTextOf(error)));
    }
    // Reached only after a caught error, as the other paths have returned; it stands here because
    // a handler can't await.
    co_await releaseLink(self, remoteId, token);
    co_return false;
}

QCoro::Task<> LocalBluetoothConnect::releaseLink(
    std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token)
{
    // Compared with the last token, not the active one: connect() clears the active token when it
    // times out, yet its abandoned body must still drop the link if no newer call has started.
    if (token != self->m_lastToken) {
        // a newer call owns the device's link: an interrupted body leaves it alone
        co_return;
    }
    co_await hardDisconnect(self, remoteId);
}

// Asks for a disconnect and polls until the link is gone or linkDropWait has passed. A failed
// request is only logged, and the caller isn't told whether the link really dropped. The settling
// pause follows in each case, even when there was no link.
QCoro::Task<> LocalBluetoothConnect::hardDisconnect(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId)
{
    const auto& timing = self->m_timing;
    try {
        co_await withTimeout(self->m_central->disconnect(remoteId, false), timing.hardDisconnectCall);
    } catch (const std::exception& error) {
        qCDebug(lcConnect).noquote() << "hardDisconnect: " + errorTextOf(error);
    }
    const Clock& clock = *self->m_clock;
    const auto deadline = clock.now() + timing.linkDropWait;
    while (clock.now() < deadline && self->m_central->isConnected(remoteId)) {
        co_await sleepFor(timing.linkDropPoll);
    }
    co_await sleepFor(timing.settleAfterDisconnect);
}

void LocalBluetoothConnect::interruptConnection()
{
    // Only sets flags and returns at once. The running body stops at a later check, while a new
    // connect() may already start.
    m_interrupt = true;
    m_connecting = false;
}

QCoro::Task<> LocalBluetoothConnect::disconnect(QString remoteId)
{
    auto self = shared_from_this();
    m_interrupt = true;
    m_connecting = false;
    // Published before the first suspension, so a connect() that starts meanwhile finds it and
    // waits.
    auto run = std::make_shared<PendingDisconnect>();
    m_pendingDisconnect = run;
    std::exception_ptr error;
    try {
        co_await disconnectRun(self, remoteId);
    } catch (...) {
        error = std::current_exception();
    }
    // Set before the signal and on failure as well, so that neither a waiting connect() nor a
    // later one waits for a run that has ended.
    run->done = true;
    Q_EMIT run->finished.completed();
    // A second disconnect may have put its own run here, which the first must not clear.
    if (m_pendingDisconnect == run) {
        m_pendingDisconnect.reset();
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

QCoro::Task<> LocalBluetoothConnect::disconnectRun(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId)
{
    qCDebug(lcConnect).noquote() << "Disconnecting from " + remoteId;
    co_await hardDisconnect(self, remoteId);
    // Runs even if the device refused to disconnect, because hardDisconnect swallows that error.
    co_await resumeScanningQuietly(self, self->m_timing.resumeScanning);
}

// Failure to resume is only logged, so it can't replace the result of the connect or disconnect
// that called this.
QCoro::Task<> LocalBluetoothConnect::resumeScanningQuietly(std::shared_ptr<LocalBluetoothConnect> self, ms limit)
{
    try {
        co_await withTimeout(self->m_scanner->resumeScanning(), limit);
    } catch (const std::exception& error) {
        qCDebug(lcConnect).noquote() << "resumeScanning after connect: " + errorTextOf(error);
    }
}

} // namespace korvane
