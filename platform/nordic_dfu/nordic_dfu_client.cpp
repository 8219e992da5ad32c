/*
 * Updates a device's firmware over Bluetooth Low Energy with the Secure DFU protocol. start()
 * creates a Session and launches the coroutine runAndReport, which runs runUpdate and turns its
 * result or exception into the final callback. runUpdate loads the package, brings the device into
 * its bootloader and sends the images one after another through transferImage, which reconnects
 * and resumes after a lost link. Requests go out through the central, and answers come back
 * through DfuInbox, which the waiting coroutines read. The coroutines share the Session by shared
 * pointer, so it outlives the call that started it.
 */
#include "platform/nordic_dfu/nordic_dfu_client.h"

#include "base/async/timeout.h"
#include "platform/ble/heard_device.h"
#include "platform/nordic_dfu/dfu_package.h"
#include "platform/nordic_dfu/secure_dfu_protocol.h"
#include "base/async/deadline.h"
#include "base/async/signal_wait.h"

#include <QDebug>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <deque>

Q_LOGGING_CATEGORY(lcNordicDfu, "korvane.dfu.nordic")

namespace korvane {

using namespace securedfu;
using std::chrono::milliseconds;

namespace {

    // Ends an update with the error callback.
    class DfuError : public std::runtime_error {
    public:
        DfuError(NordicDfuErrorType type, int number, const QString& message)
            : std::runtime_error(message.toStdString())
            , type(type)
            , number(number)
        {
        }
        NordicDfuErrorType type;
        int number;
    };

    // Thrown by checkAbort and turned by runAndReport into the aborted outcome. It is a type of
    // its own so that a requested stop is not reported as an error.
    class DfuAborted : public std::runtime_error {
    public:
        DfuAborted()
            : std::runtime_error("The update was aborted")
        {
        }
    };

    // The link to the device dropped while waiting for it.
    class LinkLost : public std::runtime_error {
    public:
        LinkLost()
            : std::runtime_error("The link to the device was lost")
        {
        }
    };

    // The device's checksum did not match what was sent.
    class ChecksumMismatch : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Packs the device's answer into one number: the result code shifted up by eight bits and, for
    // an extended error, its detail code below it. A result of 0x05 gives 0x0500 (1280); an
    // extended result r with detail 0x07 gives (r << 8) | 0x07.
    DfuError remoteError(const QString& action, const Response& response)
    {
        QString message = action + QStringLiteral(" failed: ") + describeResult(response.result);
        int number = int(response.result) << 8;
        if (response.result == std::uint8_t(ResultCode::ExtendedError)) {
            message += QStringLiteral(": ") + describeExtendedError(response.extendedError);
            number |= response.extendedError;
        }
        return DfuError(NordicDfuErrorType::remote, number, message);
    }

} // namespace

// Values notified by the device and the state of the link, gathered while an update runs.
class DfuInbox : public QObject {
    Q_OBJECT
public:
    // The inbox is the context object of both connections, so they end when runAndReport destroys
    // it and nothing is delivered afterwards.
    DfuInbox(BleCentral* central)
    {
        connect(central, &BleCentral::valueReceived, this,
            [this](const QString& id, const BleUuid&, const BleUuid& characteristic, const QByteArray& value) {
                if (id == m_target && (characteristic == controlPointUuid() || characteristic == m_buttonless)) {
                    m_values.push_back(value);
                    Q_EMIT changed();
                }
            });
        // The flag stays set until the next follow(), so a drop is noticed even when nobody was
        // waiting at that moment.
        connect(
            central, &BleCentral::connectionStateChanged, this, [this](const QString& id, BleConnectionState state) {
                if (id == m_target && state == BleConnectionState::Disconnected) {
                    m_linkLost = true;
                    Q_EMIT changed();
                }
            });
    }

    // Follows `target` from now on, forgetting everything gathered before.
    void follow(const QString& target, const BleUuid& buttonless = {})
    {
        m_target = target;
        m_buttonless = buttonless;
        m_values.clear();
        m_linkLost = false;
    }
    void clearValues() { m_values.clear(); }
    bool linkLost() const { return m_linkLost; }
    std::optional<QByteArray> take()
    {
        if (m_values.empty())
            return std::nullopt;
        QByteArray value = std::move(m_values.front());
        m_values.pop_front();
        return value;
    }

Q_SIGNALS:
    void changed();

private:
    QString m_target;
    BleUuid m_buttonless;
    std::deque<QByteArray> m_values;
    bool m_linkLost = false;
};

// State of one update, from start() to its final callback. The coroutines hold shared pointers to
// it, and `finished` is what lets the client accept a new update.
struct NordicDfuClient::Session {
    std::shared_ptr<BleCentral> central;
    NordicDfuTimings timings;
    std::shared_ptr<Clock> clock;
    QString address;
    QString filePath;
    NordicDfuOptions options;
    NordicDfuCallbacks callbacks;
    std::unique_ptr<DfuInbox> inbox;
    bool abortRequested = false;
    bool finished = false;
    // the device runs its bootloader for this update (entered through the buttonless entry, or found there)
    bool inBootloader = false;

    // the link the transfer runs on
    QString target;
    // 23 is the smallest ATT MTU in Bluetooth Low Energy; it stands until openBootloaderLink asks
    // the central for the actual one.
    int mtu = 23;
    int currentPart = 1;
    int totalParts = 1;
    // progress of the current part
    qint64 partBytes = 0;
    // -1 is no possible percentage, so the first report of a part gets through even at 0 percent.
    int lastPercent = -1;
    qint64 partStartMicros = 0;
    qint64 lastReportMicros = 0;
    qint64 lastReportBytes = 0;

    // Stopping is cooperative: a stop takes effect where this is called, which is around scanning
    // and connecting and before each packet.
    void checkAbort() const
    {
        if (abortRequested)
            throw DfuAborted();
    }

    // Reports only when the whole percentage changes, so many confirmations may pass silently.
    // Speeds are in bytes per millisecond: `speed` covers the time since the previous report,
    // `average` the time since the part began. If 2000 bytes were confirmed in the 100 ms since
    // the last report, speed is 20.0. An interval of zero gives 0.0 instead of a division by zero.
    void reportProgress(qint64 confirmedBytes)
    {
        // Multiplying first keeps the integer division useful: 339 of 1000 bytes gives 33900 /
        // 1000 = 33. An empty part counts as done.
        const int percent = partBytes > 0 ? int(confirmedBytes * 100 / partBytes) : 100;
        if (percent == lastPercent) {
            return;
        }
        const qint64 now = clock->nowMicros();
        const double stepMillis = double(now - lastReportMicros) / 1000.0;
        const double partMillis = double(now - partStartMicros) / 1000.0;
        const double speed = stepMillis > 0 ? double(confirmedBytes - lastReportBytes) / stepMillis : 0.0;
        const double average = partMillis > 0 ? double(confirmedBytes) / partMillis : 0.0;
        lastPercent = percent;
        lastReportMicros = now;
        lastReportBytes = confirmedBytes;
        if (callbacks.onProgressChanged) {
            callbacks.onProgressChanged(address, percent, speed, average, currentPart, totalParts);
        }
    }
};

namespace {

    using SessionPtr = std::shared_ptr<NordicDfuClient::Session>;

    // Waits for the next value the device notifies on the followed characteristics.
    QCoro::Task<QByteArray> nextValue(SessionPtr session, QString waitingFor)
    {
        const Clock& clock = *session->clock;
        // The deadline is fixed once, so waking up without a value does not extend the wait.
        const auto deadline = clock.now() + session->timings.responseTimeout;
        while (true) {
            // Queued values come before the lost-link test, so an answer that arrived just before
            // the drop is still used.
            if (auto value = session->inbox->take()) {
                co_return *value;
            }
            if (session->inbox->linkLost()) {
                throw LinkLost();
            }
            const auto now = clock.now();
            if (now >= deadline) {
                throw DfuError(NordicDfuErrorType::timeout, 0,
                    QStringLiteral("The device did not answer %1 in time").arg(waitingFor));
            }
            SignalWait signalWait(session->inbox.get(), &DfuInbox::changed, timeLeft(clock, deadline));
            co_await signalWait;
        }
    }

    // The device's response to the request with `opcode`; other notifications are skipped.
    QCoro::Task<Response> awaitResponse(SessionPtr session, std::uint8_t opcode)
    {
        const QString name = opcodeName(opcode);
        while (true) {
            const QByteArray value = co_await nextValue(session, name);
            const auto response = parseResponse(value);
            // Skips values that do not parse and answers to other opcodes, such as a late packet
            // receipt. Each skipped value starts a new time limit, since nextValue computes its
            // own deadline.
            if (response && response->requestOpcode == opcode) {
                co_return *response;
            }
        }
    }

    // Writes a control point request; what arrives from then on (also before the write completes)
    // is kept for its response.
    QCoro::Task<> writeRequest(SessionPtr session, QByteArray bytes)
    {
        // Drops leftovers of earlier requests, which could otherwise be taken for the answer when
        // they carry the same opcode.
        session->inbox->clearValues();
        co_await session->central->write(
            session->target, serviceUuid(), controlPointUuid(), bytes, true, session->timings.responseTimeout);
    }

    // Writes a control point request and waits for its response; a refusal throws DfuError.
    QCoro::Task<Response> request(SessionPtr session, QByteArray bytes, QString action)
    {
        // The first byte of a request is its opcode, which the device repeats in its answer;
        // `bytes` must therefore not be empty.
        const std::uint8_t opcode = std::uint8_t(bytes.at(0));
        co_await writeRequest(session, bytes);
        const Response response = co_await awaitResponse(session, opcode);
        if (!response.isSuccess()) {
            throw remoteError(action, response);
        }
        co_return response;
    }

    // The stack connects only to a device it has heard: scans for `id` first when it has not.
    QCoro::Task<> ensureHeard(SessionPtr session, QString id)
    {
        if (session->central->hasHeard(id))
            co_return;
        qCDebug(lcNordicDfu).noquote() << QStringLiteral("Scanning for %1").arg(id);
        const bool heard
            = co_await scanUntilHeard(*session->central, id, session->timings.scanTimeout, *session->clock);
        session->checkAbort();
        if (heard)
            co_return;
        // An address other than the one given to start() can only be the derived bootloader
        // address, so this failure is reported as a bootloader error.
        if (id != session->address) {
            throw DfuError(NordicDfuErrorType::bootloader, 0,
                QStringLiteral("The device did not enter its bootloader: nothing advertised at %1").arg(id));
        }
        throw DfuError(NordicDfuErrorType::connection, 0, QStringLiteral("%1 was not found").arg(id));
    }

    // Connects unless the link is already up, making up to connectAttempts tries (at least one is
    // needed) with reconnectDelay between them. With 3 attempts there are two pauses, as none
    // follows the last. The final failure is rethrown as a DfuError of type connection, which
    // transferImage does not treat as a lost link, so running out of attempts ends the update.
    QCoro::Task<> connectWithAttempts(SessionPtr session, QString id)
    {
        if (!session->central->isConnected(id)) {
            co_await ensureHeard(session, id);
        }
        std::exception_ptr lastError;
        for (int attempt = 1; attempt <= session->timings.connectAttempts; ++attempt) {
            // Stands outside the try block, so that a stop leaves the loop instead of counting as
            // a failed attempt.
            session->checkAbort();
            if (session->central->isConnected(id)) {
                co_return;
            }
            try {
                // The outer limit is 500 ms longer than the one given to connect(), so it takes
                // effect only when connect() has not ended by its own limit.
                co_await withTimeout(session->central->connect(id, session->timings.connectTimeout),
                    session->timings.connectTimeout + milliseconds(500));
                co_return;
            } catch (...) {
                lastError = std::current_exception();
            }
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Connect attempt %1 to %2 failed").arg(attempt).arg(id);
            if (attempt < session->timings.connectAttempts) {
                co_await sleepFor(session->timings.reconnectDelay);
            }
        }
        try {
            std::rethrow_exception(lastError);
        } catch (const BleError& error) {
            throw DfuError(NordicDfuErrorType::connection, error.code(),
                QStringLiteral("Cannot connect to %1: %2").arg(id, QString::fromUtf8(error.what())));
        } catch (const std::exception& error) {
            throw DfuError(NordicDfuErrorType::connection, 0,
                QStringLiteral("Cannot connect to %1: %2").arg(id, QString::fromUtf8(error.what())));
        }
    }

    QCoro::Task<> disconnectQuietly(SessionPtr session, QString id)
    {
        // A disconnect is clean-up: its failure or time-out is logged and swallowed so that it
        // neither replaces the real outcome nor stops a reconnection.
        try {
            co_await withTimeout(session->central->disconnect(id, false), session->timings.disconnectTimeout);
        } catch (const std::exception& error) {
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("Disconnect from %1: %2").arg(id, QString::fromUtf8(error.what()));
        }
    }

    struct ButtonlessEntry {
        BleUuid service;
        BleUuid characteristic;
        bool keepsAddress = false; // the bonded variant: the bootloader keeps the application's address
    };

    // Both characteristics must belong to the same Secure DFU service; the flags start afresh for
    // each service, so halves found in two services do not add up.
    bool hasBootloaderService(const QList<BleService>& services)
    {
        for (const BleService& service : services) {
            if (service.uuid != serviceUuid())
                continue;
            bool control = false;
            bool packet = false;
            for (const BleCharacteristic& c : service.characteristics) {
                control = control || c.uuid == controlPointUuid();
                packet = packet || c.uuid == packetUuid();
            }
            if (control && packet)
                return true;
        }
        return false;
    }

    // Gives the first match in discovery order. The bonded entry is marked so that enterBootloader
    // returns the same address instead of the incremented one. The experimental service is
    // considered only when the caller's options allow it.
    std::optional<ButtonlessEntry> findButtonless(const QList<BleService>& services, bool experimentalAllowed)
    {
        for (const BleService& service : services) {
            for (const BleCharacteristic& c : service.characteristics) {
                if (service.uuid == serviceUuid() && c.uuid == buttonlessUuid()) {
                    return ButtonlessEntry{service.uuid, c.uuid, false};
                }
                if (service.uuid == serviceUuid() && c.uuid == buttonlessBondedUuid()) {
                    return ButtonlessEntry{service.uuid, c.uuid, true};
                }
                if (experimentalAllowed && service.uuid == experimentalButtonlessServiceUuid()
                    && c.uuid == experimentalButtonlessUuid()) {
                    return ButtonlessEntry{service.uuid, c.uuid, false};
                }
            }
        }
        return std::nullopt;
    }

    QCoro::Task<QList<BleService>> discover(SessionPtr session, QString id)
    {
        co_return co_await session->central->discoverServices(id, false, session->timings.discoverTimeout);
    }

    // Asks the application to restart into its bootloader; gives the bootloader's address.
    QCoro::Task<QString> enterBootloader(SessionPtr session, ButtonlessEntry entry)
    {
        const QString id = session->address;
        // Following the characteristic and enabling its notifications come before the write;
        // otherwise the device's answer could arrive with nobody recording it.
        session->inbox->follow(id, entry.characteristic);
        co_await session->central->setNotifications(id, entry.service, entry.characteristic, true);
        co_await session->central->write(id, entry.service, entry.characteristic,
            QByteArray(1, char(kButtonlessEnterBootloader)), true, session->timings.responseTimeout);
        QByteArray answer;
        while (true) {
            answer = co_await nextValue(session, QStringLiteral("the request to enter the bootloader"));
            // The answer is at least three bytes: the response marker, the repeated request and
            // the result. Shorter or different values are skipped.
            if (answer.size() >= 3 && std::uint8_t(answer.at(0)) == kButtonlessResponse
                && std::uint8_t(answer.at(1)) == kButtonlessEnterBootloader) {
                break;
            }
        }
        const std::uint8_t result = std::uint8_t(answer.at(2));
        // Result 0x01 is success. Others reach onError shifted as in remoteError: result 0x04
        // becomes 0x0400 (1024).
        if (result != 0x01) {
            throw DfuError(NordicDfuErrorType::remote, int(result) << 8,
                QStringLiteral("The device refused to enter its bootloader: %1").arg(describeButtonlessResult(result)));
        }
        qCDebug(lcNordicDfu).noquote() << QStringLiteral("%1 restarts into its bootloader").arg(id);
        co_await disconnectQuietly(session, id);
        if (entry.keepsAddress) {
            co_return id;
        }
        const auto bootloader = NordicDfuClient::bootloaderAddress(id);
        if (!bootloader) {
            throw DfuError(NordicDfuErrorType::connection, 0,
                QStringLiteral("The bootloader's address cannot be derived from \"%1\"").arg(id));
        }
        co_return *bootloader;
    }

    // Connects to the bootloader and prepares the control point for a transfer.
    QCoro::Task<> openBootloaderLink(SessionPtr session)
    {
        const QString id = session->target;
        co_await connectWithAttempts(session, id);
        // Comes after connecting, because follow() clears the lost-link flag: from here on, a drop
        // belongs to this link.
        session->inbox->follow(id);
        const QList<BleService> services = co_await discover(session, id);
        if (!hasBootloaderService(services)) {
            throw DfuError(NordicDfuErrorType::connection, 0,
                QStringLiteral("%1 does not offer the DFU control point and packet characteristics").arg(id));
        }
        // Must precede the first request below, whose answer arrives as a notification.
        co_await session->central->setNotifications(id, serviceUuid(), controlPointUuid(), true);
        // A larger MTU serves only to speed the transfer up, so a failed request is logged and the
        // current size is used.
        try {
            co_await session->central->requestMtu(id, session->timings.preferredMtu);
        } catch (const std::exception& error) {
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("MTU request: %1").arg(QString::fromUtf8(error.what()));
        }
        session->mtu = std::max(23, session->central->mtu(id));
        const int prn = session->options.packetReceiptNotificationsValue.value_or(
            NordicDfuClient::kDefaultPacketReceiptNotifications);
        // The count travels as 16 bits, hence the clamp. A negative one becomes 0, and sendPackets
        // likewise expects no receipts then.
        co_await request(session, setPrnRequest(std::uint16_t(std::clamp(prn, 0, 0xFFFF))),
            QStringLiteral("Setting the packet receipt notifications"));
    }

    // Sends data[from, to) as packets; with receipt notifications on, checks every report against
    // the running CRC. Gives false when the device reported a checksum that does not match.
    QCoro::Task<bool> sendPackets(
        SessionPtr session, const QByteArray* data, qsizetype from, qsizetype to, bool reportProgress)
    {
        // Three bytes of the MTU go to the ATT write header: an MTU of 247 leaves 244 bytes of
        // data per packet, the minimum of 23 leaves 20.
        const int packetSize = std::max(20, session->mtu - 3);
        const int prn = session->options.packetReceiptNotificationsValue.value_or(
            NordicDfuClient::kDefaultPacketReceiptNotifications);
        int packetsSinceReceipt = 0;
        session->inbox->clearValues();
        for (qsizetype offset = from; offset < to;) {
            session->checkAbort();
            if (session->inbox->linkLost())
                throw LinkLost();
            const qsizetype length = std::min<qsizetype>(packetSize, to - offset);
            co_await session->central->write(
                session->target, serviceUuid(), packetUuid(), data->mid(offset, length), false);
            offset += length;
            // With receipts on, sending pauses after `prn` packets until the device confirms,
            // which limits how much is under way unconfirmed. At 12 packets of 244 bytes, the
            // first check comes 2928 bytes past `from`.
            if (prn > 0 && ++packetsSinceReceipt == prn) {
                packetsSinceReceipt = 0;
                const Response receipt = co_await awaitResponse(session, std::uint8_t(Opcode::CalculateChecksum));
                const ChecksumResult reported = parseChecksum(receipt);
                // Offset and CRC count from the first byte of `data`, not of the current object,
                // so the CRC runs over [0, offset).
                if (reported.offset != std::uint32_t(offset)
                    || reported.crc != crc32(QByteArrayView(data->constData(), offset))) {
                    co_return false;
                }
                if (reportProgress)
                    session->reportProgress(offset);
            }
        }
        co_return true;
    }

    // Executes the current object.
    // `mayBeDone`: the object is complete on the device but may have been executed already (the link
    // can drop after the device executed it and before its answer arrived, and the device's Select
    // answer reads the same either way); a device with nothing new to execute refuses the repeat
    // with "operation not permitted", which then means the object was executed.
    // `activates`: it is the image's last firmware object; once it is executed the device activates
    // the image and restarts, and the link may drop before its answer arrives: a link lost after the
    // device acknowledged the request counts as done.
    QCoro::Task<> execute(SessionPtr session, QString action, bool mayBeDone, bool activates)
    {
        // named: g++ 12 destroys a temporary argument of an awaited coroutine call twice
        const QByteArray bytes = executeRequest();
        // The write stands outside the try block: a link lost before the device acknowledged the
        // request is a failure even for the last object, and transferImage then reconnects.
        co_await writeRequest(session, bytes);
        std::optional<Response> response;
        try {
            response = co_await awaitResponse(session, std::uint8_t(Opcode::Execute));
        } catch (const LinkLost&) {
            if (!activates)
                throw;
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("%1: the link dropped after the device took the request; it activates the image")
                       .arg(action);
            co_return;
        }
        if (response->isSuccess())
            co_return;
        if (mayBeDone && response->result == std::uint8_t(ResultCode::OperationNotPermitted)) {
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("%1: the device had executed it already").arg(action);
            co_return;
        }
        throw remoteError(action, *response);
    }

    // Sends one object (data[start, end)) from `resumeAt` on, verifies it and executes it. A
    // checksum mismatch is retried once with the object created anew.
    QCoro::Task<> sendObject(
        SessionPtr session, ObjectType type, const QByteArray* data, qsizetype start, qsizetype end, qsizetype resumeAt)
    {
        const QString what = objectTypeName(type);
        const bool isFirmware = type == ObjectType::Data;
        for (int round = 0; round < 2; ++round) {
            // An object is created only when sending starts at its first byte. Resuming in the
            // middle continues the one the device already has open; creating it again would
            // discard what it holds.
            if (resumeAt == start) {
                co_await request(session, createRequest(type, std::uint32_t(end - start)),
                    QStringLiteral("Creating the %1 object").arg(what));
            }
            const bool receiptsMatched = co_await sendPackets(session, data, resumeAt, end, isFirmware);
            bool matches = false;
            if (receiptsMatched) {
                const Response answer = co_await request(session, calculateChecksumRequest(),
                    QStringLiteral("Calculating the checksum of the %1").arg(what));
                const ChecksumResult reported = parseChecksum(answer);
                // The comparison covers the data from byte 0 to `end`, so for firmware it takes in
                // the objects before this one as well.
                matches = reported.offset == std::uint32_t(end)
                    && reported.crc == crc32(QByteArrayView(data->constData(), end));
            }
            if (matches) {
                // Executed only after the checksum matched. `mayBeDone` is false because this
                // object was completed just now, so a refusal is a real error; `activates` is true
                // for the firmware object that reaches the end of the data.
                co_await execute(
                    session, QStringLiteral("Executing the %1").arg(what), false, isFirmware && end == data->size());
                if (isFirmware)
                    session->reportProgress(end);
                co_return;
            }
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("Checksum mismatch in the %1 object at %2, %3")
                       .arg(what)
                       .arg(start)
                       .arg(round == 0 ? QStringLiteral("sending it again") : QStringLiteral("giving up"));
            // Back to the first byte, so the second round creates the object anew even if the
            // first one resumed in its middle.
            resumeAt = start;
        }
        throw DfuError(NordicDfuErrorType::checksum, 0,
            QStringLiteral("The %1 received by the device does not match the package (checksum mismatch)").arg(what));
    }

    // Sends the init packet, resuming it when the device already holds all of it.
    QCoro::Task<> sendInitPacket(SessionPtr session, const QByteArray* init)
    {
        const Response answer = co_await request(
            session, selectRequest(ObjectType::Command), QStringLiteral("Selecting the init packet"));
        const SelectResult selected = parseSelect(answer);
        if (init->size() > qsizetype(selected.maxSize)) {
            throw DfuError(NordicDfuErrorType::package, 0,
                QStringLiteral("The init packet (%1 bytes) is larger than the device accepts (%2 bytes)")
                    .arg(init->size())
                    .arg(selected.maxSize));
        }
        if (selected.offset == std::uint32_t(init->size()) && selected.crc == crc32(*init)) {
            // the device holds this init packet already (executed or not): sending it anew would
            // reset the firmware progress, executing it keeps that
            co_await execute(session, QStringLiteral("Executing the init packet"), true, false);
            co_return;
        }
        // Anything else the device holds, be it a partial or a different init packet, is replaced
        // from byte 0.
        co_await sendObject(session, ObjectType::Command, init, 0, init->size(), 0);
    }

    // Sends the firmware in objects, resuming after what the device already holds.
    QCoro::Task<> sendFirmware(SessionPtr session, const QByteArray* firmware)
    {
        const Response answer = co_await request(
            session, selectRequest(ObjectType::Data), QStringLiteral("Selecting the firmware object"));
        const SelectResult selected = parseSelect(answer);
        // Offsets are divided by this size below, so zero has to be refused.
        if (selected.maxSize == 0) {
            throw DfuError(
                NordicDfuErrorType::protocol, 0, QStringLiteral("The device reports a firmware object size of 0"));
        }
        const qsizetype objectSize = qsizetype(selected.maxSize);
        const qsizetype total = firmware->size();
        qsizetype offset = selected.offset;
        // The length test comes first and guards the CRC, which would otherwise read past the end
        // of the firmware.
        const bool consistent = offset <= total && selected.crc == crc32(QByteArrayView(firmware->constData(), offset));
        // The - 1 matters at object borders. With objects of 4096 bytes, offset 5000 goes back to
        // 4096, but 4096 goes back to 0 and 8192 to 4096, since the object ending there is the one
        // in doubt.
        if (!consistent) {
            // restart the object the device was in; the objects before it were verified when executed
            offset = offset > 0 ? std::min<qsizetype>((offset - 1) / objectSize * objectSize, total) : 0;
            if (offset > 0) {
                qCDebug(lcNordicDfu).noquote() << QStringLiteral("Resuming the firmware from %1").arg(offset);
            }
        } else if (offset > 0) {
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("Resuming the firmware at %1 of %2 bytes").arg(offset).arg(total);
            session->reportProgress(offset);
            // With 4096-byte objects, offset 5000 lies inside an object and skips this, while 8192
            // or the firmware's total size comes here. Without the step, the next object could be
            // created while this one is still not executed.
            if (offset % objectSize == 0 || offset == total) {
                // the object before the offset is complete: make sure it is executed
                co_await execute(session, QStringLiteral("Executing the firmware"), true, offset == total);
            }
        }
        while (offset < total) {
            // Rounds down to the object border: offset 5000 with 4096-byte objects gives start
            // 4096 and, for a longer firmware, end 8192; sendObject then continues from 5000.
            const qsizetype start = offset / objectSize * objectSize;
            const qsizetype end = std::min<qsizetype>(start + objectSize, total);
            co_await sendObject(session, ObjectType::Data, firmware, start, end, offset);
            offset = end;
        }
    }

    // Tells a dropped link, which transferImage answers with a reconnection, from failures that
    // end the update. Stack errors and time-outs count only while the central reports the target
    // as disconnected. A DfuError other than a time-out never counts.
    bool isLinkFailure(SessionPtr session, std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const LinkLost&) {
            return true;
        } catch (const BleError&) {
            return !session->central->isConnected(session->target);
        } catch (const BleTimeoutError&) {
            return !session->central->isConnected(session->target);
        } catch (const DfuError& failure) {
            return failure.type == NordicDfuErrorType::timeout && !session->central->isConnected(session->target);
        } catch (...) {
            return false;
        }
    }

    // Transfers one image, reconnecting and resuming when the link drops.
    QCoro::Task<> transferImage(SessionPtr session, const DfuImage* image)
    {
        int linkLosses = 0;
        bool needLink = !session->central->isConnected(session->target);
        // Makes the first pass run openBootloaderLink even on a standing link, since
        // notifications, MTU and receipts have to be set up before a transfer.
        bool prepared = false;
        while (true) {
            std::exception_ptr failure;
            try {
                if (needLink || !prepared) {
                    co_await openBootloaderLink(session);
                    prepared = true;
                }
                session->partBytes = image->firmware.size();
                session->lastPercent = -1;
                session->partStartMicros = session->lastReportMicros = session->clock->nowMicros();
                session->lastReportBytes = 0;
                // A repeated pass runs the same two calls: both ask the device what it holds, so
                // matching data that arrived before the drop is not sent again.
                co_await sendInitPacket(session, &image->initPacket);
                co_await sendFirmware(session, &image->firmware);
                co_return;
            } catch (...) {
                failure = std::current_exception();
            }
            // The counter rises only for link failures, because || stops at its left side
            // otherwise. With linkLossRetries at 3, the first three losses lead to a reconnection
            // and the fourth ends the update with a connection error. Other failures, a requested
            // stop among them, are passed on unchanged.
            if (!isLinkFailure(session, failure) || ++linkLosses > session->timings.linkLossRetries) {
                if (isLinkFailure(session, failure)) {
                    throw DfuError(NordicDfuErrorType::connection, 0,
                        QStringLiteral("The link to %1 was lost %2 times during the transfer")
                            .arg(session->target)
                            .arg(linkLosses));
                }
                std::rethrow_exception(failure);
            }
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Link to %1 lost, reconnecting (%2 of %3)")
                                                  .arg(session->target)
                                                  .arg(linkLosses)
                                                  .arg(session->timings.linkLossRetries);
            co_await disconnectQuietly(session, session->target);
            co_await sleepFor(session->timings.reconnectDelay);
            needLink = true;
        }
    }

    QCoro::Task<> runUpdate(SessionPtr session)
    {
        // outcomes are always reported after start() has returned
        co_await QCoro::sleepFor(milliseconds(0));
        // Read before connecting, so an unusable file fails without touching the device.
        const DfuPackage package = DfuPackage::fromFile(session->filePath);
        session->totalParts = int(package.images().size());

        co_await connectWithAttempts(session, session->address);
        const QList<BleService> services = co_await discover(session, session->address);
        // Tested first: a device already in its bootloader, for instance after an interrupted
        // update, is used at the address it has.
        if (hasBootloaderService(services)) {
            session->target = session->address;
            session->inBootloader = true;
        } else if (const auto buttonless
            = findButtonless(services, session->options.enableUnsafeExperimentalButtonlessServiceInSecureDfu)) {
            session->target = co_await enterBootloader(session, *buttonless);
            // Set only once `target` is known, because leaveBootloader works on that address and
            // runs only when this flag is true.
            session->inBootloader = true;
            co_await sleepFor(session->timings.bootloaderStartDelay);
        } else {
            throw DfuError(NordicDfuErrorType::connection, 0,
                QStringLiteral("%1 has no Secure DFU service").arg(session->address));
        }

        // `package` lives in this coroutine until after the loop, so the pointers handed to
        // transferImage stay valid while it is awaited.
        for (int part = 0; part < session->totalParts; ++part) {
            session->currentPart = part + 1;
            if (part > 0) {
                // the device activates the previous part and restarts its bootloader
                co_await disconnectQuietly(session, session->target);
                co_await sleepFor(session->timings.partRestartDelay);
            }
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("Sending part %1 of %2 (%3) to %4")
                       .arg(part + 1)
                       .arg(session->totalParts)
                       .arg(dfuImageKindKey(package.images().at(part).kind), session->target);
            co_await transferImage(session, &package.images().at(part));
        }
        // the device activates the new firmware and restarts
        co_await disconnectQuietly(session, session->target);
    }

    // A stopped update leaves the bootloader with the Abort request: the bootloader drops what it
    // received and restarts, into the application when that is still valid, so that the device can
    // be updated afresh (a bootloader left waiting keeps the application's address quiet). Failing
    // that, the device is left as it is.
    QCoro::Task<> leaveBootloader(SessionPtr session)
    {
        // the stop has been honoured: nothing more is sent but the request itself
        session->abortRequested = false;
        const QString id = session->target;
        try {
            // connectWithAttempts calls checkAbort, so the flag cleared above is what lets this
            // reconnection go through.
            if (!session->central->isConnected(id)) {
                co_await connectWithAttempts(session, id);
                co_await discover(session, id);
                // the control point takes requests only with its notifications on
                co_await session->central->setNotifications(id, serviceUuid(), controlPointUuid(), true);
            }
            // named: g++ 12 destroys a temporary argument of an awaited coroutine call twice
            const QByteArray request = abortRequest();
            co_await session->central->write(
                id, serviceUuid(), controlPointUuid(), request, true, session->timings.responseTimeout);
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Asked the bootloader at %1 to drop the update").arg(id);
        } catch (const std::exception& error) {
            qCDebug(lcNordicDfu).noquote()
                << QStringLiteral("The bootloader at %1 could not be told to drop the update: %2")
                       .arg(id, QString::fromUtf8(error.what()));
        }
    }

    // The outermost coroutine: nobody awaits it, so the exceptions of runUpdate have to be caught
    // here. It cleans up, marks the session finished and then calls the one callback that fits the
    // outcome, if it is set.
    QCoro::Task<> runAndReport(SessionPtr session)
    {
        enum class Outcome { completed, aborted, failed } outcome = Outcome::failed;
        int number = 0;
        NordicDfuErrorType type = NordicDfuErrorType::internal;
        QString message;
        // The handlers for specific types stand before the one for std::exception, which would
        // otherwise catch those derived from it and lose their type and code.
        try {
            co_await runUpdate(session);
            outcome = Outcome::completed;
        } catch (const DfuAborted&) {
            outcome = Outcome::aborted;
        } catch (const DfuError& error) {
            type = error.type;
            number = error.number;
            message = QString::fromUtf8(error.what());
        } catch (const DfuPackageError& error) {
            type = NordicDfuErrorType::package;
            message = QString::fromUtf8(error.what());
        } catch (const ProtocolError& error) {
            type = NordicDfuErrorType::protocol;
            message = QString::fromUtf8(error.what());
        } catch (const LinkLost& error) {
            type = NordicDfuErrorType::connection;
            message = QString::fromUtf8(error.what());
        } catch (const BleError& error) {
            type = NordicDfuErrorType::connection;
            number = error.code();
            message = QString::fromUtf8(error.what());
        } catch (const BleTimeoutError& error) {
            type = NordicDfuErrorType::timeout;
            message = QString::fromUtf8(error.what());
        } catch (const TimeoutException& error) {
            type = NordicDfuErrorType::timeout;
            message = error.message();
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
        } catch (...) {
            message = QStringLiteral("Unknown error");
        }
        // Only a requested stop makes the bootloader drop what it received. After a failure the
        // request is not sent, so a later update may still resume.
        if (outcome == Outcome::aborted && session->inBootloader) {
            co_await leaveBootloader(session);
        }
        // `target` is empty until the bootloader is known, so an earlier failure, such as an
        // unreadable package, disconnects nothing here.
        if (outcome != Outcome::completed && !session->target.isEmpty()) {
            co_await disconnectQuietly(session, session->target);
        }
        // Set before the callbacks run, so that a callback may call start() again.
        session->finished = true;
        session->inbox.reset();
        // the callbacks may own whoever owns this client: drop them once the outcome is reported
        const NordicDfuCallbacks callbacks = std::exchange(session->callbacks, {});
        const QString address = session->address;
        switch (outcome) {
        case Outcome::completed:
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Update of %1 completed").arg(address);
            if (callbacks.onDfuCompleted)
                callbacks.onDfuCompleted(address);
            break;
        case Outcome::aborted:
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Update of %1 aborted").arg(address);
            if (callbacks.onDfuAborted)
                callbacks.onDfuAborted(address);
            break;
        case Outcome::failed:
            qCDebug(lcNordicDfu).noquote() << QStringLiteral("Update of %1 failed: %2").arg(address, message);
            if (callbacks.onError)
                callbacks.onError(address, number, int(type), message);
            break;
        }
    }

} // namespace

NordicDfuClient::NordicDfuClient(
    std::shared_ptr<BleCentral> central, NordicDfuTimings timings, std::shared_ptr<Clock> clock)
    : m_central(std::move(central))
    , m_timings(timings)
    , m_clock(std::move(clock))
{
}

// A running update is not stopped here: its coroutine keeps the session, and through it the
// central and the clock, alive until the outcome is reported.
NordicDfuClient::~NordicDfuClient() = default;

void NordicDfuClient::start(
    const QString& address, const QString& filePath, NordicDfuOptions options, NordicDfuCallbacks callbacks)
{
    if (m_session && !m_session->finished) {
        // one update per client at a time: the new one is refused through its own callback
        QTimer::singleShot(0, [address, onError = std::move(callbacks.onError)] {
            if (onError)
                onError(address, 0, int(NordicDfuErrorType::internal), QStringLiteral("An update is already running"));
        });
        return;
    }
    auto session = std::make_shared<Session>();
    session->central = m_central;
    session->timings = m_timings;
    session->clock = m_clock;
    session->address = address;
    session->filePath = filePath;
    session->options = std::move(options);
    session->callbacks = std::move(callbacks);
    session->inbox = std::make_unique<DfuInbox>(m_central.get());
    m_session = session;
    // The task is not awaited: QCoro starts it at once and lets it run on after the task object is
    // gone. Control returns here at the first suspension in runUpdate.
    runAndReport(std::move(session));
}

void NordicDfuClient::abort()
{
    // Sets a flag that the next checkAbort() turns into an exception, so a stop that comes when
    // the last packet is already out may still end in completion. On a finished session the flag
    // has no effect, and start() makes a new session with it cleared.
    if (m_session)
        m_session->abortRequested = true;
}

bool NordicDfuClient::isRunning() const { return m_session && !m_session->finished; }

// Derives the address at which the bootloader is expected: the application's address with its last
// byte raised by one, written in upper case. An ending of 1A becomes 1B, and FF becomes 00. Text
// without exactly six groups, or with a group that is not a two-character hexadecimal number,
// gives no value.
std::optional<QString> NordicDfuClient::bootloaderAddress(const QString& address)
{
    const QStringList groups = address.split(u':');
    if (groups.size() != 6)
        return std::nullopt;
    quint64 value = 0;
    for (const QString& group : groups) {
        bool ok = false;
        const uint byte = group.toUInt(&ok, 16);
        if (!ok || group.size() != 2 || byte > 0xFF)
            return std::nullopt;
        value = (value << 8) | byte;
    }
    // only the last byte changes: a carry does not reach the byte before it
    value = (value & ~quint64(0xFF)) | ((value + 1) & 0xFF);
    QStringList next;
    // Shifts 40 down to 0 take the bytes back out in their written order; the padding keeps two
    // digits, so 5 becomes "05".
    for (int shift = 40; shift >= 0; shift -= 8) {
        next.append(QStringLiteral("%1").arg((value >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    }
    return next.join(u':');
}

} // namespace korvane

#include "nordic_dfu_client.moc"
