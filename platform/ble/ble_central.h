#pragma once

#include "platform/ble/ble_uuid.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace korvane {

// Advertised data of one scan result: company identifier → payload after the identifier.
struct BleAdvertisement {
    QMap<std::uint16_t, QByteArray> manufacturerData;
};

// A remote device, named by its address text ("AA:BB:CC:DD:EE:FF").
struct BlePeripheral {
    QString remoteId;
    // the last name seen for this identifier; empty when none is known
    QString platformName;
};

// Which packet of an advertising event a scan result reports. Stacks that merge the
// advertisement and the scan response into one report, or do not say (Qt Bluetooth on every
// system), give Unknown.
enum class BlePacketKind { Unknown, Advertisement, ScanResponse };

struct BleScanResult {
    BlePeripheral peripheral;
    BleAdvertisement advertisement;
    int rssi = 0;
    // local wall-clock time of reception, microseconds since the Unix epoch
    std::int64_t timeStampMicros = 0;
    BlePacketKind packet = BlePacketKind::Unknown;
};

struct BleCharacteristic {
    BleUuid uuid;
    bool canRead = false;
    bool canWrite = false;
    bool canWriteWithoutResponse = false;
    bool canNotify = false;
    bool canIndicate = false;
};

struct BleService {
    BleUuid uuid;
    QList<BleCharacteristic> characteristics;
    QList<BleService> includedServices;
};

enum class BleConnectionState { Disconnected, Connected };

// How a characteristic's value changes reach the central: not at all, by notification
// (unacknowledged) or by indication (each one confirmed by the central).
enum class BleSubscription { Off, Notify, Indicate };

// The local adapter as the system reports it: none present, present but switched off, on.
enum class BleAdapterState { Missing, Off, On };

// Why the radio cannot be used: no adapter, the adapter switched off, the system's Bluetooth
// service not running (or not answering), or this program not allowed to use it.
enum class BleUnusableCause { NoAdapter, AdapterOff, ServiceNotRunning, NoPermission };

struct BleUnusable {
    BleUnusableCause cause = BleUnusableCause::NoAdapter;
    // what the system said, for the curious; may be empty
    QString detail;
};

// An error reported by the radio library: which operation failed, the numeric code, the
// platform that reported it and its description.
class BleError : public std::runtime_error {
public:
    BleError(QString operation, int code, QString platform, QString description)
        : std::runtime_error((operation + QStringLiteral(": code=") + QString::number(code)
            + QStringLiteral(", platform=") + platform + QStringLiteral(", ") + description)
                                 .toStdString())
        , m_operation(std::move(operation))
        , m_code(code)
        , m_platform(std::move(platform))
        , m_description(std::move(description))
    {
    }

    const QString& operation() const { return m_operation; }
    int code() const { return m_code; }
    const QString& platform() const { return m_platform; }
    const QString& description() const { return m_description; }

private:
    QString m_operation;
    int m_code;
    QString m_platform;
    QString m_description;
};

// A wait on the radio that passed its limit.
class BleTimeoutError : public std::runtime_error {
public:
    explicit BleTimeoutError(const QString& operation)
        : std::runtime_error((operation + QStringLiteral(" timed out")).toStdString())
    {
    }
};

// The BLE central role: scanning and GATT client work. One instance serves the whole
// application (back ends: Qt Bluetooth for real adapters, the simulated demo radio).
// Every operation is asynchronous; a time limit abandons the wait, never the operation.
class BleCentral : public QObject {
    Q_OBJECT
public:
    using Millis = std::chrono::milliseconds;
    static constexpr Millis kDefaultConnectTimeout{35'000};
    static constexpr Millis kDefaultDiscoverTimeout{15'000};
    static constexpr Millis kDefaultGattTimeout{15'000};

    explicit BleCentral(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~BleCentral() override = default;

    virtual void setDebugLogging(bool on) = 0;

    // Scanning: no filters, no time limit, every advertisement reported. A new start replaces a
    // running scan. Errors are reported through scanError() and, when starting, thrown.
    virtual QCoro::Task<> startScan() = 0;
    virtual QCoro::Task<> stopScan() = 0;
    virtual bool isScanning() const = 0;
    // the latest scan result event, for a listener that starts late
    virtual std::optional<BleScanResult> lastScanResult() const = 0;

    // the last name seen for the identifier, empty when none
    virtual QString platformName(const QString& remoteId) const = 0;

    // GATT link. connect() throws BleError or BleTimeoutError.
    virtual QCoro::Task<> connect(const QString& remoteId, Millis timeout = kDefaultConnectTimeout) = 0;
    virtual QCoro::Task<> disconnect(const QString& remoteId, bool queued = false) = 0;
    // last reported state of the identifier (Disconnected when never seen)
    virtual BleConnectionState connectionState(const QString& remoteId) const = 0;
    bool isConnected(const QString& remoteId) const
    {
        return connectionState(remoteId) == BleConnectionState::Connected;
    }

    virtual QCoro::Task<QList<BleService>> discoverServices(
        const QString& remoteId, bool subscribeToServicesChanged = true, Millis timeout = kDefaultDiscoverTimeout)
        = 0;
    // the services of the last discovery
    virtual QList<BleService> services(const QString& remoteId) const = 0;

    virtual QCoro::Task<QByteArray> read(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        Millis timeout = kDefaultGattTimeout)
        = 0;
    virtual QCoro::Task<> write(const QString& remoteId, const BleUuid& service, const BleUuid& characteristic,
        const QByteArray& value, bool withResponse = true, Millis timeout = kDefaultGattTimeout)
        = 0;
    // Writes the client configuration descriptor: 0x0001 for notifications, 0x0002 for
    // indications, 0x0000 to switch off. A back end writes what it is asked for; a device refuses a
    // mode its characteristic does not support.
    virtual QCoro::Task<> setSubscription(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, BleSubscription mode)
        = 0;
    // Subscribes (or unsubscribes) as platform libraries do: by notification where the
    // characteristic of the last discovery notifies, by indication where it only indicates.
    QCoro::Task<> setNotifications(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic, bool enable);
    // the mode setNotifications(…, true) picks for the characteristic of the last discovery
    BleSubscription subscriptionFor(
        const QString& remoteId, const BleUuid& service, const BleUuid& characteristic) const;

    // Whether the stack has heard the device (an advertisement, or a device it already held when
    // scanning started) since this radio was made. BlueZ refuses a connect to a device it has not
    // heard; scanUntilHeard() (heard_device.h) waits for one.
    virtual bool hasHeard(const QString& remoteId) const = 0;

    // Whether a device that keeps sending the same advertisement (the same data, the same signal
    // strength) is reported again while the scan runs. False for a stack that reports a device
    // only when something about it changed until discovery is started anew (Qt on Windows): the
    // scanner then starts the scan anew now and then, after which every device is reported again.
    virtual bool reportsUnchangedAdvertisements() const { return true; }

    // The local adapter. adapterStateChanged() reports every change while running.
    virtual BleAdapterState adapterState() const = 0;
    // Asks the system to switch the adapter on. False where the platform does not let a program
    // do that (the caller then asks the user); true when the request was made (the change itself
    // arrives through adapterStateChanged()).
    virtual QCoro::Task<bool> requestAdapterPowerOn() = 0;

    // Looks whether the radio can be used now: none when it can, else why not. The default answers
    // from adapterState(); a back end that can ask the system also tells a Bluetooth service that
    // is not running and a missing permission.
    virtual QCoro::Task<std::optional<BleUnusable>> checkUsable();

    // current ATT MTU of the link, 23 when none was negotiated
    virtual int mtu(const QString& remoteId) const = 0;
    virtual QCoro::Task<int> requestMtu(const QString& remoteId, int mtu) = 0;

Q_SIGNALS:
    void scanResult(const korvane::BleScanResult& result);
    void scanError(const QString& message);
    void scanningChanged(bool scanning);
    void connectionStateChanged(const QString& remoteId, korvane::BleConnectionState state);
    void valueReceived(const QString& remoteId, const korvane::BleUuid& service, const korvane::BleUuid& characteristic,
        const QByteArray& value);
    void mtuChanged(const QString& remoteId, int mtu);
    void adapterStateChanged(korvane::BleAdapterState state);
};

} // namespace korvane
