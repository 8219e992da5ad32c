#pragma once

#include "base/async/clock.h"
#include "platform/ble/ble_central.h"

#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcNordicDfu)

namespace korvane {

// Options of one update.
struct NordicDfuOptions {
    // packet receipt notifications: every this many packets the device reports its checksum
    // (none: the client's default of 12; 0 switches them off)
    std::optional<int> packetReceiptNotificationsValue;
    // also accept the earlier, experimental buttonless service for entering the bootloader
    bool enableUnsafeExperimentalButtonlessServiceInSecureDfu = false;
};

// What kind of failure ended an update.
enum class NordicDfuErrorType {
    package = 1, // the file is not a usable DFU package
    connection = 2, // the link could not be opened or was lost for good
    timeout = 3, // the device did not answer in time
    remote = 4, // the device refused a request (result and extended error codes)
    checksum = 5, // the data the device received did not match, also after a retry
    protocol = 6, // the device's answers could not be understood
    internal = 7,
    bootloader = 8, // the device did not enter its bootloader (nothing advertised at its address)
};

// The update's reports. Every update ends with exactly one of completed, aborted and error;
// no callback is called from inside start().
struct NordicDfuCallbacks {
    // percent of the current part (0–100), speed of the last step and average speed of the
    // part in bytes per millisecond, current part (from 1) and number of parts
    std::function<void(
        const QString& address, int percent, double speed, double averageSpeed, int currentPart, int totalParts)>
        onProgressChanged;
    std::function<void(const QString& address)> onDfuCompleted;
    std::function<void(const QString& address)> onDfuAborted;
    // error number: for refusals by the device (result code << 8) | extended error code, for
    // radio errors the radio's code, otherwise 0
    std::function<void(const QString& address, int error, int errorType, const QString& message)> onError;
};

// Timing of the client; the defaults are the production values.
struct NordicDfuTimings {
    std::chrono::milliseconds connectTimeout{20'000};
    std::chrono::milliseconds discoverTimeout{15'000};
    std::chrono::milliseconds responseTimeout{10'000};
    std::chrono::milliseconds disconnectTimeout{5'000};
    // after the application was asked to enter its bootloader, before connecting to it
    std::chrono::milliseconds bootloaderStartDelay{1'500};
    // how long to scan for a device the radio has not heard yet (the bootloader after the jump)
    // before connecting to it
    std::chrono::milliseconds scanTimeout{10'000};
    // after a part was activated, before connecting for the next part
    std::chrono::milliseconds partRestartDelay{1'500};
    // between connect attempts
    std::chrono::milliseconds reconnectDelay{1'000};
    int connectAttempts = 3;
    // reconnects for a link lost during a transfer; the transfer resumes where it stopped
    int linkLossRetries = 3;
    // MTU asked for on the bootloader's link
    int preferredMtu = 247;
};

// Secure DFU client: enters the bootloader (through the buttonless characteristic when the
// device runs its application; the bootloader advertises at the application's address with the
// last byte incremented), then sends each image of the package as an init packet and firmware
// objects, checking every object against a running CRC-32 before it is executed. It connects only
// to a device the radio has heard, scanning for it first when needed. A transfer interrupted by a
// lost link resumes where the device's Select answers say it stopped.
class NordicDfuClient {
public:
    static constexpr int kDefaultPacketReceiptNotifications = 12;

    explicit NordicDfuClient(std::shared_ptr<BleCentral> central, NordicDfuTimings timings = {},
        std::shared_ptr<Clock> clock = systemClock());
    ~NordicDfuClient();

    // Starts an update of the device at `address` with the package at `filePath` and returns at
    // once; the outcome arrives through the callbacks, also when the start itself fails.
    void start(const QString& address, const QString& filePath, NordicDfuOptions options, NordicDfuCallbacks callbacks);
    // Asks the running update to stop before its next packet or connect; it ends with
    // onDfuAborted. A device already in its bootloader is asked to drop the update (Abort), which
    // restarts it into its application when that is still valid.
    void abort();
    bool isRunning() const;

    // the address the bootloader advertises at: the application's address with its last byte
    // incremented, wrapping within that byte (…:00:FF gives …:00:00); none when the text is not a
    // Bluetooth address
    static std::optional<QString> bootloaderAddress(const QString& address);

    // the state of one update, shared by its coroutines
    struct Session;

private:
    std::shared_ptr<BleCentral> m_central;
    NordicDfuTimings m_timings;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Session> m_session;
};

} // namespace korvane
