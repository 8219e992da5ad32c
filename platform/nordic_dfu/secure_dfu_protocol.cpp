/*
 * Builds the byte strings of the Secure DFU control point and decodes its answers; apart from
 * identifiers built once it holds no state and does no I/O. A notification goes through
 * parseResponse first, and the payload it yields goes to parseSelect or parseChecksum, depending
 * on the request. Numbers travel least significant byte first, through appendUint32 and
 * readUint32. crc32 gives a value to compare with the checksum the device reports, and the
 * describe functions turn result bytes into text.
 */
#include "platform/nordic_dfu/secure_dfu_protocol.h"

#include <zlib.h>

namespace korvane::securedfu {

const BleUuid& serviceUuid()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // The other identifiers work the same way, which also avoids depending on the initialization
    // order of globals.
    static const BleUuid uuid = BleUuid::fromShort(0xFE59);
    return uuid;
}
const BleUuid& controlPointUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90001-f315-4f60-9fb8-838830daea50"));
    return uuid;
}
const BleUuid& packetUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90002-f315-4f60-9fb8-838830daea50"));
    return uuid;
}
const BleUuid& buttonlessUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90003-f315-4f60-9fb8-838830daea50"));
    return uuid;
}
const BleUuid& buttonlessBondedUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8ec90004-f315-4f60-9fb8-838830daea50"));
    return uuid;
}
const BleUuid& experimentalButtonlessServiceUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8e400001-f315-4f60-9fb8-838830daea50"));
    return uuid;
}
// Deliberately the same value as the experimental service: the service and its characteristic
// share one UUID, so the UUID alone does not tell them apart.
const BleUuid& experimentalButtonlessUuid()
{
    static const BleUuid uuid = BleUuid::parse(QStringLiteral("8e400001-f315-4f60-9fb8-838830daea50"));
    return uuid;
}

QString opcodeName(std::uint8_t opcode)
{
    // The cast is valid for any byte because the enum has a fixed underlying type. A byte without
    // an enumerator matches no case and reaches the hexadecimal fallback: 0x05 gives "Opcode
    // 0x05". Without a default label, compilers can warn when a new enumerator has no text.
    switch (Opcode(opcode)) {
    case Opcode::ProtocolVersion:
        return QStringLiteral("Protocol version");
    case Opcode::Create:
        return QStringLiteral("Create");
    case Opcode::SetPrn:
        return QStringLiteral("Set packet receipt notification");
    case Opcode::CalculateChecksum:
        return QStringLiteral("Calculate checksum");
    case Opcode::Execute:
        return QStringLiteral("Execute");
    case Opcode::Select:
        return QStringLiteral("Select");
    case Opcode::MtuGet:
        return QStringLiteral("Get MTU");
    case Opcode::Ping:
        return QStringLiteral("Ping");
    case Opcode::Abort:
        return QStringLiteral("Abort");
    case Opcode::Response:
        return QStringLiteral("Response");
    }
    return QStringLiteral("Opcode 0x%1").arg(opcode, 2, 16, QLatin1Char('0'));
}

QString objectTypeName(ObjectType type)
{
    // Any value other than Command is named as firmware.
    return type == ObjectType::Command ? QStringLiteral("init packet") : QStringLiteral("firmware");
}

QString describeResult(std::uint8_t result)
{
    switch (ResultCode(result)) {
    case ResultCode::Invalid:
        return QStringLiteral("Invalid opcode");
    case ResultCode::Success:
        return QStringLiteral("Success");
    case ResultCode::OpcodeNotSupported:
        return QStringLiteral("Opcode not supported by the bootloader");
    case ResultCode::InvalidParameter:
        return QStringLiteral("Invalid parameter");
    case ResultCode::InsufficientResources:
        return QStringLiteral("Insufficient resources on the device");
    case ResultCode::InvalidObject:
        return QStringLiteral("Invalid object: its type, size or content was not accepted");
    case ResultCode::UnsupportedType:
        return QStringLiteral("Unsupported object type");
    case ResultCode::OperationNotPermitted:
        return QStringLiteral("Operation not permitted in the current state");
    case ResultCode::OperationFailed:
        return QStringLiteral("Operation failed");
    // Only a general text; the detail is in Response::extendedError, which describeExtendedError
    // translates.
    case ResultCode::ExtendedError:
        return QStringLiteral("Extended error");
    }
    return QStringLiteral("Unknown result code 0x%1").arg(result, 2, 16, QLatin1Char('0'));
}

QString describeExtendedError(std::uint8_t extended)
{
    switch (ExtendedError(extended)) {
    case ExtendedError::NoError:
        return QStringLiteral("No extended error code was set");
    case ExtendedError::InvalidErrorCode:
        return QStringLiteral("Invalid extended error code");
    case ExtendedError::WrongCommandFormat:
        return QStringLiteral("The init packet has a wrong format");
    case ExtendedError::UnknownCommand:
        return QStringLiteral("The init packet holds an unknown command");
    case ExtendedError::InitCommandInvalid:
        return QStringLiteral("The init packet is invalid");
    case ExtendedError::FwVersionFailure:
        return QStringLiteral("Firmware version check failed (downgrade refused)");
    case ExtendedError::HwVersionFailure:
        return QStringLiteral("Hardware version does not match");
    case ExtendedError::SdVersionFailure:
        return QStringLiteral("Required SoftDevice version does not match");
    case ExtendedError::SignatureMissing:
        return QStringLiteral("The init packet is not signed");
    case ExtendedError::WrongHashType:
        return QStringLiteral("Unsupported hash type");
    case ExtendedError::HashFailed:
        return QStringLiteral("The firmware hash could not be computed");
    case ExtendedError::WrongSignatureType:
        return QStringLiteral("Unsupported signature type");
    case ExtendedError::VerificationFailed:
        return QStringLiteral("The firmware hash does not match the init packet");
    case ExtendedError::InsufficientSpace:
        return QStringLiteral("Not enough space on the device for the firmware");
    }
    return QStringLiteral("Unknown extended error 0x%1").arg(extended, 2, 16, QLatin1Char('0'));
}

// The buttonless codes are a set of their own and must not go through describeResult: 0x04 is a
// failed operation here but insufficient resources there.
QString describeButtonlessResult(std::uint8_t result)
{
    switch (result) {
    case 0x01:
        return QStringLiteral("Success");
    case 0x02:
        return QStringLiteral("Opcode not supported");
    case 0x04:
        return QStringLiteral("Operation failed");
    case 0x05:
        return QStringLiteral("Invalid advertisement name");
    case 0x06:
        return QStringLiteral("The device is busy");
    case 0x07:
        return QStringLiteral("The device is not bonded");
    default:
        return QStringLiteral("Unknown result code 0x%1").arg(result, 2, 16, QLatin1Char('0'));
    }
}

void appendUint32(QByteArray& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.append(char((value >> shift) & 0xFF));
    }
}

// Reads four bytes from `at` without a bounds check, so the caller must ensure that at + 4 does
// not exceed the size.
std::uint32_t readUint32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    // Starts at the most significant byte, the last one: 00 10 00 00 becomes 0x10 after i = 1 and
    // 0x1000 after i = 0. The cast to an unsigned byte prevents sign extension where char is
    // signed; 0x80 would otherwise set all the higher bits.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | std::uint8_t(bytes.at(at + i));
    }
    return value;
}

QByteArray selectRequest(ObjectType type)
{
    QByteArray bytes;
    bytes.append(char(Opcode::Select)).append(char(type));
    return bytes;
}

// Six bytes: opcode, type, then the size. A Data object of 4096 bytes (0x1000) gives 01 02 00 10
// 00 00.
QByteArray createRequest(ObjectType type, std::uint32_t size)
{
    QByteArray bytes;
    bytes.append(char(Opcode::Create)).append(char(type));
    appendUint32(bytes, size);
    return bytes;
}

QByteArray setPrnRequest(std::uint16_t packets)
{
    QByteArray bytes;
    // The count is 16 bits wide, low byte first: 300 (0x012C) gives 02 2C 01.
    bytes.append(char(Opcode::SetPrn)).append(char(packets & 0xFF)).append(char(packets >> 8));
    return bytes;
}

QByteArray calculateChecksumRequest() { return QByteArray(1, char(Opcode::CalculateChecksum)); }

QByteArray executeRequest() { return QByteArray(1, char(Opcode::Execute)); }

QByteArray abortRequest() { return QByteArray(1, char(Opcode::Abort)); }

std::optional<Response> parseResponse(const QByteArray& value)
{
    // Three bytes are the minimum: the response marker, the request's opcode and the result.
    if (value.size() < 3 || std::uint8_t(value.at(0)) != std::uint8_t(Opcode::Response)) {
        return std::nullopt;
    }
    Response response;
    response.requestOpcode = std::uint8_t(value.at(1));
    response.result = std::uint8_t(value.at(2));
    qsizetype payloadAt = 3;
    if (response.result == std::uint8_t(ResultCode::ExtendedError)) {
        // An extended error puts one more byte before the payload: 60 04 0B 05 is a failed Execute
        // with extended error 0x05 and an empty payload. If that byte is missing, the code stays 0
        // and mid(4) on the three bytes gives an empty payload.
        response.extendedError = value.size() > 3 ? std::uint8_t(value.at(3)) : 0;
        payloadAt = 4;
    }
    response.payload = value.mid(payloadAt);
    return response;
}

// Does not look at the result, so check isSuccess() first; a refusal without a payload would
// otherwise surface as a ProtocolError about length. Bytes after the twelfth are ignored.
SelectResult parseSelect(const Response& response)
{
    if (response.payload.size() < 12) {
        throw ProtocolError("The device's answer to Select is too short");
    }
    // The wire order is maximum size, offset, CRC, which must match the member order of
    // SelectResult.
    return {readUint32(response.payload, 0), readUint32(response.payload, 4), readUint32(response.payload, 8)};
}

ChecksumResult parseChecksum(const Response& response)
{
    if (response.payload.size() < 8) {
        throw ProtocolError("The device's checksum answer is too short");
    }
    return {readUint32(response.payload, 0), readUint32(response.payload, 4)};
}

// Feeding the previous result back in continues the sum, so data can be checked in pieces: the CRC
// of "1234" passed in with "56789" gives 0xCBF43926, the same as "123456789" in one call. zlib
// does the initial and final inversion itself, so callers must not invert.
std::uint32_t crc32(QByteArrayView bytes, std::uint32_t crc)
{
    return std::uint32_t(::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), size_t(bytes.size())));
}

} // namespace korvane::securedfu
