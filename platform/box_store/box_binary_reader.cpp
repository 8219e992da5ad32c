/*
 * Decodes keys and values from a byte range, walking it front to back with one position. The basic
 * readers check that their bytes are there, take numbers as little-endian and move on. read()
 * chooses the decoding by a leading type byte and sends records to readRecord(), which hands this
 * same reader to the registered adapter, so an adapter can call read() again for nested values.
 * The registry and the bytes are only referenced, so both must outlive the reader.
 */
#include "platform/box_store/box_binary_reader.h"

#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_format.h"
#include "platform/box_store/box_type_registry.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace korvane::boxstore {
namespace {

    // Records hold values that may themselves be records; a damaged file must not be able to
    // nest them without bound.
    constexpr int maxNestingDepth = 64;

} // namespace

BoxBinaryReader::BoxBinaryReader(QByteArrayView bytes, const BoxTypeRegistry& registry)
    : m_bytes(bytes)
    , m_registry(registry)
{
}

// Runs before the position moves, so a read that comes up short throws with the position
// unchanged. The negative test matters where qsizetype has 32 bits: there a text length of
// 0x80000000 or more turns negative in readText().
void BoxBinaryReader::require(qsizetype count) const
{
    if (count < 0 || availableBytes() < count) {
        throw BoxRangeError();
    }
}

quint8 BoxBinaryReader::readByte()
{
    require(1);
    return static_cast<quint8>(m_bytes[m_position++]);
}

quint16 BoxBinaryReader::readUint16()
{
    require(2);
    const quint16 value = qFromLittleEndian<quint16>(m_bytes.data() + m_position);
    m_position += 2;
    return value;
}

quint32 BoxBinaryReader::readUint32()
{
    require(4);
    const quint32 value = qFromLittleEndian<quint32>(m_bytes.data() + m_position);
    m_position += 4;
    return value;
}

double BoxBinaryReader::readDouble()
{
    require(8);
    const quint64 bits = qFromLittleEndian<quint64>(m_bytes.data() + m_position);
    m_position += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool BoxBinaryReader::readBool() { return readByte() != 0; }

QString BoxBinaryReader::readText(quint32 byteCount)
{
    require(static_cast<qsizetype>(byteCount));
    const QString text = QString::fromUtf8(m_bytes.data() + m_position, static_cast<qsizetype>(byteCount));
    m_position += static_cast<qsizetype>(byteCount);
    return text;
}

BoxKey BoxBinaryReader::readKey()
{
    const quint8 kind = readByte();
    switch (kind) {
    case format::intKey:
        return readUint32();
    case format::textKey:
        // The length of a text key is a single byte, so it is 0 to 255; a text value has a
        // four-byte length instead.
        return readText(readByte());
    default:
        throw BoxStoreError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
}

BoxValue BoxBinaryReader::read()
{
    const quint8 typeByte = readByte();
    switch (typeByte) {
    case format::nullType:
        return std::monostate{};
    case format::intType: {
        // The upper bound is 2^63, which a qint64 cannot hold, so equality is refused there; -2^63
        // does fit and is accepted.
        const double number = readDouble();
        // the integer is kept as a double; anything outside the 64-bit range cannot be one
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) {
            throw BoxStoreError(QStringLiteral("Invalid integer value. Frame might be corrupted."));
        }
        // Any fraction is dropped: a stored 2.5 is read as 2.
        return static_cast<qint64>(number);
    }
    case format::doubleType:
        return readDouble();
    case format::boolType:
        return readBool();
    case format::textType:
        return readText(readUint32());
    case format::extendedType: {
        const quint16 number = readUint16();
        // Checked before the subtraction, which is unsigned: 95 - 96 would wrap to a huge
        // identifier. A stored 396 gives record type 300.
        if (number < format::extendedRecordTypeOffset) {
            throw BoxStoreError(QStringLiteral("Cannot read a value of unknown extended type %1. "
                                               "Frame might be corrupted or its record type is not registered.")
                                    .arg(number));
        }
        return readRecord(number - format::extendedRecordTypeOffset, typeByte);
    }
    default:
        // Type byte 72 gives record type 40; the unassigned bytes below 32 end in the error.
        if (typeByte >= format::recordTypeOffset) {
            return readRecord(typeByte - format::recordTypeOffset, typeByte);
        }
        throw BoxStoreError(QStringLiteral("Cannot read a value of unknown type %1. "
                                           "Frame might be corrupted or its record type is not registered.")
                                .arg(typeByte));
    }
}

BoxValue BoxBinaryReader::readRecord(quint32 typeId, quint8 typeByte)
{
    const BoxTypeAdapter* adapter = m_registry.adapterFor(typeId);
    if (adapter == nullptr) {
        throw BoxStoreError(QStringLiteral("Cannot read a record of unknown type %1 (type byte %2). "
                                           "Frame might be corrupted or its record type is not registered.")
                                .arg(typeId)
                                .arg(typeByte));
    }
    // The depth is 0 for an outermost record, so 64 records may be nested and the 65th throws.
    if (m_depth >= maxNestingDepth) {
        throw BoxStoreError(QStringLiteral("Records are nested too deeply. Frame might be corrupted."));
    }
    ++m_depth;
    // Lowers the depth on every way out, an exception from the adapter included, so that records
    // side by side do not add up to the limit.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    return BoxRecord{typeId, adapter->readAny(*this)};
}

} // namespace korvane::boxstore
