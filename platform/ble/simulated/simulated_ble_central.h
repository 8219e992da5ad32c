#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"
#include "platform/ble/scan_recording.h"
#include "platform/ble/simulated/simulated_peripheral.h"
#include "platform/ble/simulated/simulated_profile.h"
#include "platform/ble/simulated/simulated_scenario.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include <memory>

class QTimer;

namespace korvane {

// The demo radio: a BleCentral whose devices are virtual, read from a scenario. Devices advertise
// at their own interval (each packet a scan result of its own), drift in signal strength, appear
// and vanish, accept GATT links with latency and answer through their profiles; faults scripted
// in the scenario (or set by tests through peripheral()->faults()) make them misbehave.
class SimulatedBleCentral : public BleCentral {
    Q_OBJECT
public:
    static inline const QString kPlatform = QStringLiteral("demo radio");

    explicit SimulatedBleCentral(SimulatedScenario scenario, std::shared_ptr<Clock> clock = systemClock(),
        std::shared_ptr<SimulatedProfileRegistry> profiles = simulatedProfiles(), QObject* parent = nullptr);
    ~SimulatedBleCentral() override;

    // ---- control of the simulation
    SimulatedPeripheral* peripheral(const QString& remoteId) const;
    QList<SimulatedPeripheral*> peripherals() const;
    // Adds a device while the radio runs; replaces a device of the same identifier.
    SimulatedPeripheral* addPeripheral(SimulatedDeviceConfig config);
    // Switching the adapter off ends a running scan with a scan error; starts and connects fail.
    void setAdapterPoweredOn(bool on);
    bool isAdapterPoweredOn() const { return m_adapterPoweredOn; }
    // scenario milliseconds since the radio was made (real time divided by the time scale)
    std::int64_t elapsedScenarioMs() const;
    // Plays recorded scan results, a source beside the scenario's devices. Each result is received
    // its offset divided by `speed` after the first start of a scan, stamped with the time of
    // reception, and only while scanning with the adapter on (a result due at another time is lost,
    // as on air). Names and heard addresses are kept as for any received result. A device that is
    // only in the recording is not there: a connect to it fails.
    void playRecording(QList<RecordedScanResult> results, double speed = 1.0);
    // how long the recording given to playRecording lasts at its speed
    std::chrono::milliseconds recordingLength() const;
    // how many of its results are not yet due
    qsizetype recordingLeft() const { return m_replay.size() - m_replayNext; }

    // ---- BleCentral
    void setDebugLogging(bool on) override;
    QCoro::Task<> startScan() override;
    QCoro::Task<> stopScan() override;
    bool isScanning() const override { return m_scanning; }
    std::optional<BleScanResult> lastScanResult() const override { return m_lastScanResult; }
    QString platformName(const QString& remoteId) const override { return m_names.value(remoteId); }
    QCoro::Task<> connect(const QString& remoteId, Millis timeout = kDefaultConnectTimeout) override;
    QCoro::Task<> disconnect(const QString& remoteId, bool queued = false) override;
    BleConnectionState connectionState(const QString& remoteId) const override;
    QCoro::Task<QList<BleService>> discoverServices(const QString& remoteId, bool subscribeToServicesChanged = true,
        Millis timeout = kDefaultDiscoverTimeout) override;
    QList<BleService> services(const QString& remoteId) const override { return m_discovered.value(remoteId); }
    QCoro::Task<QByteArray> read(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        Millis timeout = kDefaultGattTimeout) override;
    QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        const QByteArray& value, bool withResponse = true, Millis timeout = kDefaultGattTimeout) override;
    QCoro::Task<> setSubscription(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode) override;
    bool hasHeard(const QString& remoteId) const override { return m_heard.contains(remoteId); }
    bool reportsUnchangedAdvertisements() const override { return !m_silentOnUnchanged; }
    BleAdapterState adapterState() const override
    {
        return m_adapterPoweredOn ? BleAdapterState::On : BleAdapterState::Off;
    }
    QCoro::Task<bool> requestAdapterPowerOn() override;
    int mtu(const QString& remoteId) const override;
    QCoro::Task<int> requestMtu(const QString& remoteId, int mtu) override;

private:
    void startAdvertising(SimulatedPeripheral* device);
    void advertise(SimulatedPeripheral* device);
    void stopAdvertising();
    // reports one received result: remembers its name and address, then emits it
    void receive(BleScanResult result);
    void scheduleReplay();
    void replayDue();
    std::int64_t replayDueMicros(qsizetype index) const;
    void onLinkChanged(const QString& remoteId, bool up);
    SimulatedPeripheral* linkedPeripheral(const QString& operation, const QString& remoteId) const;
    SimulatedCharacteristic* findCharacteristic(const QString& operation, SimulatedPeripheral* device,
        const BleUuid& service, const BleUuid& characteristic) const;

    QCoro::Task<> connectNow(QString remoteId);
    QCoro::Task<QList<BleService>> discoverNow(QString remoteId);
    QCoro::Task<QByteArray> readNow(QString remoteId, BleUuid service, BleUuid characteristic);
    QCoro::Task<> writeNow(
        QString remoteId, BleUuid service, BleUuid characteristic, QByteArray value, bool withResponse);

    double m_timeScale;
    std::uint32_t m_seed;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<SimulatedProfileRegistry> m_profiles;
    // when the scenario started, by m_clock
    std::int64_t m_startedMicros = 0;
    QHash<QString, QPointer<SimulatedPeripheral>> m_peripherals;
    QStringList m_order;
    QHash<QString, QTimer*> m_advertisingTimers;
    QHash<QString, QString> m_names;
    // devices the stack holds: advertised while scanning since the radio was made, or linked
    // when added; connect() refuses every other address
    QSet<QString> m_heard;
    // silent on unchanged advertisements: what was last reported of each device since the scan began
    bool m_silentOnUnchanged = false;
    QHash<QString, QPair<QMap<std::uint16_t, QByteArray>, int>> m_reportedInThisScan;
    QHash<QString, BleConnectionState> m_states;
    QHash<QString, QList<BleService>> m_discovered;
    std::optional<BleScanResult> m_lastScanResult;
    // the recording being played, sorted by offset; the next result to receive; when it started
    QList<RecordedScanResult> m_replay;
    qsizetype m_replayNext = 0;
    double m_replaySpeed = 1.0;
    std::optional<std::int64_t> m_replayStartedMicros;
    QTimer* m_replayTimer = nullptr;
    QSet<QString> m_replayed;
    bool m_scanning = false;
    bool m_adapterPoweredOn = true;
    bool m_debug = false;
};

} // namespace korvane
