#pragma once

#include "platform/ble/simulated/simulated_profile.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

namespace korvane {

class SimulatedPeripheral;

inline const QString kHostGatewayProfile = QStringLiteral("host-gateway");

// Misbehaviour of a simulated gateway; tests may change it at any time. The GATT faults
// (missing service or characteristic, notifications that cannot be enabled) shape the GATT
// model when the gateway is installed, when its link comes up and on updateGatt(); a part
// that was added once stays.
struct SimulatedHostGatewayFaults {
    bool noAnswer = false; // no request is answered
    QSet<int> silentCommands; // requests with these command bytes are not answered
    bool emptyAnswers = false; // every answer is a notification of zero bytes
    int settingsRecordLength = 6; // bytes of the settings record in the answer to 0x02
    int modeByte = -1; // reported in place of the stored mode byte (-1: the stored one)
    bool missingService = false; // the write/notify service is not there
    bool missingCharacteristic = false; // the service is there without its characteristic
    bool notificationsFail = false; // the characteristic does not notify, so enabling fails
};

// When a gateway sends its answer notification, relative to the write response of the request.
enum class SimulatedHostAnswerTiming {
    // after the write response, once the GATT latency (and any scripted delay) has passed again
    AfterWriteResponse,
    // in the same connection event as the write response, ahead of it: the central receives the
    // answer before it reports the write's completion, in the same event-loop turn
    WithWriteResponse,
};

// The state of one simulated host gateway: the settings record, the slots of bound sensors
// and every request it received. It answers on the write/notify characteristic:
//   01 + 6-byte record  save settings        → 01
//   02                  read settings        → 02 + record
//   03 + 6-byte address bind into the first empty slot → 03
//   05                  clear every slot     → 05
//   06                  read the slots       → 06 + 6 bytes per slot (empty slots all zero)
//   08                  reboot               → 08, then the link drops
// The protocol has no refusal answer: a request the gateway does not carry out is answered like
// any other and changes nothing. A settings record with a baud rate the gateway does not support
// or a mode byte other than 0 and 1 leaves the whole stored record as it was; a bind with every
// slot taken binds nothing. Only reading the state back shows it.
// A request of another length is rejected with a GATT error; other commands are not answered.
class SimulatedHostGateway : public std::enable_shared_from_this<SimulatedHostGateway> {
public:
    static constexpr int kDefaultSlots = 8;
    static constexpr int kRebootDelayMs = 100;
    // the baud rates a gateway supports unless its options say otherwise (besides its initial one)
    static const QList<qint64> kDefaultBaudRates;

    // Options: "baudRate" (115200), "mode" (wire byte, 1), "slaveId" (1), "slots" (8),
    // "boundDevices" (MAC texts in slot order; "" for an empty slot), "baudRates" (the rates it
    // accepts in a save; 9600, 19200, 38400, 57600, 115200; its initial rate is always accepted),
    // "answer" ("afterWriteResponse" or "withWriteResponse"; see SimulatedHostAnswerTiming),
    // "faults" (object with the members of SimulatedHostGatewayFaults; "silentCommands" a list of
    // command bytes).
    explicit SimulatedHostGateway(const QJsonObject& options = {});

    QByteArray settingsRecord; // 6 bytes: baud rate (LE), mode, slave id
    QList<QByteArray> boundSlots; // 6 bytes each, least significant octet first; all zero = empty
    QList<qint64> baudRates; // accepted in a save
    QList<QByteArray> requests; // every value written to the characteristic, in order
    int reboots = 0;
    SimulatedHostAnswerTiming answerTiming = SimulatedHostAnswerTiming::AfterWriteResponse;
    SimulatedHostGatewayFaults faults;

    // the command byte of every request, in order
    QList<int> commands() const;
    // the bound sensors' MAC texts in slot order, without empty slots
    QStringList boundMacs() const;

    // Adds the gateway's service and characteristic to `device` as the faults allow.
    void attach(SimulatedPeripheral& device);
    // Brings the GATT model in line with the faults (see SimulatedHostGatewayFaults).
    void updateGatt();

private:
    void received(const QByteArray& value);
    void answer(int command, QByteArray value);

    QPointer<SimulatedPeripheral> m_device;
};

// The simulated gateways by address, for tests to script and inspect.
class SimulatedHostGateways {
public:
    std::shared_ptr<SimulatedHostGateway> gateway(const QString& address) const { return m_gateways.value(address); }
    // a new gateway for the device at `address` (replacing an earlier one of that address)
    std::shared_ptr<SimulatedHostGateway> gatewayFor(const QString& address, const QJsonObject& options);

private:
    QHash<QString, std::shared_ptr<SimulatedHostGateway>> m_gateways;
};

// Registers "host-gateway".
std::shared_ptr<SimulatedHostGateways> registerHostGatewayProfile(SimulatedProfileRegistry& registry);

} // namespace korvane
