#pragma once

#include "platform/ble/ble_uuid.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace korvane::securedfu {

// GATT identifiers of the Secure DFU service (16-bit FE59 on the Bluetooth base).
const BleUuid& serviceUuid();
const BleUuid& controlPointUuid();
const BleUuid& packetUuid();
// entry into the bootloader from a running application (without and with bonds)
const BleUuid& buttonlessUuid();
const BleUuid& buttonlessBondedUuid();
// the earlier, experimental buttonless service and its characteristic
const BleUuid& experimentalButtonlessServiceUuid();
const BleUuid& experimentalButtonlessUuid();

// Control point operations.
enum class Opcode : std::uint8_t {
    ProtocolVersion = 0x00,
    Create = 0x01,
    SetPrn = 0x02,
    CalculateChecksum = 0x03,
    Execute = 0x04,
    Select = 0x06,
    MtuGet = 0x07,
    Ping = 0x09,
    Abort = 0x0C,
    Response = 0x60,
};

enum class ObjectType : std::uint8_t { Command = 0x01, Data = 0x02 };

enum class ResultCode : std::uint8_t {
    Invalid = 0x00,
    Success = 0x01,
    OpcodeNotSupported = 0x02,
    InvalidParameter = 0x03,
    InsufficientResources = 0x04,
    InvalidObject = 0x05,
    UnsupportedType = 0x07,
    OperationNotPermitted = 0x08,
    OperationFailed = 0x0A,
    ExtendedError = 0x0B,
};

enum class ExtendedError : std::uint8_t {
    NoError = 0x00,
    InvalidErrorCode = 0x01,
    WrongCommandFormat = 0x02,
    UnknownCommand = 0x03,
    InitCommandInvalid = 0x04,
    FwVersionFailure = 0x05,
    HwVersionFailure = 0x06,
    SdVersionFailure = 0x07,
    SignatureMissing = 0x08,
    WrongHashType = 0x09,
    HashFailed = 0x0A,
    WrongSignatureType = 0x0B,
    VerificationFailed = 0x0C,
    InsufficientSpace = 0x0D,
};

// Buttonless entry: the request and the response opcode of its indication.
inline constexpr std::uint8_t kButtonlessEnterBootloader = 0x01;
inline constexpr std::uint8_t kButtonlessResponse = 0x20;

QString opcodeName(std::uint8_t opcode);
QString objectTypeName(ObjectType type);
// "Invalid object: the object type or size is not accepted" and the like.
QString describeResult(std::uint8_t result);
QString describeExtendedError(std::uint8_t extended);
QString describeButtonlessResult(std::uint8_t result);

// Requests.
QByteArray selectRequest(ObjectType type);
QByteArray createRequest(ObjectType type, std::uint32_t size);
QByteArray setPrnRequest(std::uint16_t packets);
QByteArray calculateChecksumRequest();
QByteArray executeRequest();
// Drops the update in progress; the bootloader restarts (into the application when it has a valid one).
QByteArray abortRequest();

// A control point response: the request's opcode, its result and the payload after it.
struct Response {
    std::uint8_t requestOpcode = 0;
    std::uint8_t result = 0;
    std::uint8_t extendedError = 0; // only when result is ExtendedError
    QByteArray payload;

    bool isSuccess() const { return result == std::uint8_t(ResultCode::Success); }
};

// Parses a control point notification; none when it is not a response (or too short).
std::optional<Response> parseResponse(const QByteArray& value);

struct SelectResult {
    std::uint32_t maxSize = 0;
    std::uint32_t offset = 0;
    std::uint32_t crc = 0;
};
struct ChecksumResult {
    std::uint32_t offset = 0;
    std::uint32_t crc = 0;
};

// Throw ProtocolError when the payload is too short.
SelectResult parseSelect(const Response& response);
ChecksumResult parseChecksum(const Response& response);

// The device's answers could not be understood.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Little-endian helpers of the wire format.
void appendUint32(QByteArray& bytes, std::uint32_t value);
std::uint32_t readUint32(const QByteArray& bytes, qsizetype at);

// CRC-32 (IEEE 802.3) continued from `crc` over `bytes`; start with 0.
std::uint32_t crc32(QByteArrayView bytes, std::uint32_t crc = 0);

} // namespace korvane::securedfu
