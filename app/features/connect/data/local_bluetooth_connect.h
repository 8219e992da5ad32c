#pragma once

#include "base/async/clock.h"
#include "base/async/timeout.h"
#include "app/features/connect/data/connect_data_source.h"
#include "app/features/device/data/scanner/device_scanner.h"
#include "platform/ble/ble_central.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace korvane {

// Time limits and pauses of the connection manager; the defaults are the production values.
struct LocalBluetoothConnectTiming {
    using ms = std::chrono::milliseconds;
    ms previousDisconnectWait{5000};
    ms wholeConnect{45000};
    int attempts = 3;
    ms resumeScanning{3000};
    ms primeResume{4000};
    ms primeStartScan{5000};
    ms primeDwell{2000};
    ms primePoll{200};
    // after the first priming, how long to go on scanning for a device the stack has not heard yet
    ms hearDevice{10000};
    ms pauseRadio{3000};
    ms settleAfterPause{400};
    ms gattConnect{20000};
    ms betweenAttempts{1200};
    ms hardDisconnectCall{3000};
    ms linkDropWait{2000};
    ms linkDropPoll{100};
    ms settleAfterDisconnect{600};

    // every duration multiplied by `factor` (tests run the same sequence faster)
    LocalBluetoothConnectTiming scaled(double factor) const;
};

// The connection manager: tears down old links, primes the radio with a short scan, pauses the
// scanner during the GATT connect, verifies the link and retries, collecting one reason line per
// failed step. Scanning is resumed whenever no link remains. Its dwells and link-drop waits end by
// `clock`, polled every `...Poll` of the timing.
class LocalBluetoothConnect final : public ConnectDataSource,
                                    public std::enable_shared_from_this<LocalBluetoothConnect> {
public:
    LocalBluetoothConnect(std::shared_ptr<BleCentral> central, std::shared_ptr<DeviceScanner> scanner,
        LocalBluetoothConnectTiming timing = {}, std::shared_ptr<Clock> clock = systemClock());

    QCoro::Task<> connect(QString remoteId) override;
    void interruptConnection() override;
    QCoro::Task<> disconnect(QString remoteId) override;
    bool isConnecting() const override { return m_connecting; }

    static QString kWholeConnectTimeoutText();

private:
    using Token = std::uint64_t;

    // The body of one connect call; its own token tells whether the call it belongs to still runs.
    static QCoro::Task<> connectBody(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token);
    static QCoro::Task<bool> attemptSequence(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token,
        std::shared_ptr<QStringList> reasons);
    static QCoro::Task<> prime(
        std::shared_ptr<LocalBluetoothConnect> self, int attempt, Token token, std::shared_ptr<QStringList> reasons);
    static QCoro::Task<bool> tryGattConnect(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, int attempt,
        Token token, std::shared_ptr<QStringList> reasons);
    static QCoro::Task<> hardDisconnect(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId);
    // the hard disconnect of a body, skipped when a newer connect call has started since
    static QCoro::Task<> releaseLink(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId, Token token);
    static QCoro::Task<> disconnectRun(std::shared_ptr<LocalBluetoothConnect> self, QString remoteId);
    static QCoro::Task<> resumeScanningQuietly(
        std::shared_ptr<LocalBluetoothConnect> self, std::chrono::milliseconds limit);

    // the cooperative stop, tested at fixed points of the attempt sequence
    bool stopRequested(Token token) const { return m_interrupt || token != m_activeToken; }

    std::shared_ptr<BleCentral> m_central;
    std::shared_ptr<DeviceScanner> m_scanner;
    LocalBluetoothConnectTiming m_timing;
    std::shared_ptr<Clock> m_clock;
    bool m_connecting = false;
    bool m_interrupt = false;
    Token m_lastToken = 0;
    Token m_activeToken = 0;
    struct PendingDisconnect {
        bool done = false;
        detail::CompletionNotifier finished;
    };
    // the disconnect started last, while it runs
    std::shared_ptr<PendingDisconnect> m_pendingDisconnect;
};

} // namespace korvane
