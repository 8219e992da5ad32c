/*
 * Encodes keys and values into one growing buffer, with numbers in little-endian order whatever
 * the host. write() takes the type byte from the alternative the value holds; a record goes
 * through writeRecord() to its registered adapter, which appends its fields to this same writer. A
 * number that is known only later can be written as a placeholder and filled in with setUint32().
 * An error part way through leaves the bytes appended so far in the buffer.
 */
#include "platform/box_store/box_binary_writer.h"

#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_format.h"
#include "platform/box_store/box_type_registry.h"

#include <QtEndian>

#include <cstring>
#include <type_traits>

namespace korvane::boxstore {

BoxBinaryWriter::BoxBinaryWriter(const BoxTypeRegistry& registry, qsizetype initialCapacity)
    : m_registry(registry)
{
    m_buffer.reserve(initialCapacity);
}

void BoxBinaryWriter::writeByte(quint8 value) { m_buffer.append(static_cast<char>(value)); }

void BoxBinaryWriter::writeUint16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 2);
}

void BoxBinaryWriter::writeUint32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_buffer.append(bytes, 4);
}

void BoxBinaryWriter::setUint32(qsizetype offset, quint32 value)
{
    // The four bytes must have been written before, since nothing here grows the buffer; the
    // assertion is compiled out of release builds.
    Q_ASSERT(offset >= 0 && offset + 4 <= m_buffer.size());
    qToLittleEndian(value, m_buffer.data() + offset);
}

void BoxBinaryWriter::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_buffer.append(bytes, 8);
}

void BoxBinaryWriter::writeBool(bool value) { writeByte(value ? 1 : 0); }

void BoxBinaryWriter::writeTextBytes(const QByteArray& utf8) { m_buffer.append(utf8); }

void BoxBinaryWriter::writeKey(const BoxKey& key)
{
    if (const auto* number = std::get_if<quint32>(&key)) {
        writeByte(format::intKey);
        writeUint32(*number);
        return;
    }
    const QByteArray utf8 = std::get<QString>(key).toUtf8();
    // The limit counts bytes, not characters, because the length must fit in one byte: 127 letters
    // "é" take 254 bytes and pass, 128 take 256 and throw. The test comes before the first write,
    // so a refused key adds nothing to the buffer.
    if (utf8.size() > format::maxTextKeyBytes) {
        throw BoxStoreError(QStringLiteral("A text key may have at most %1 bytes of UTF-8; this one has %2.")
                                .arg(format::maxTextKeyBytes)
                                .arg(utf8.size()));
    }
    writeByte(format::textKey);
    writeByte(static_cast<quint8>(utf8.size()));
    writeTextBytes(utf8);
}

void BoxBinaryWriter::write(const BoxValue& value)
{
    std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                writeByte(format::nullType);
            } else if constexpr (std::is_same_v<V, qint64>) {
                writeByte(format::intType);
                // An integer has the same eight-byte form as a double, and only the type byte
                // tells the two apart. Whole numbers up to 2^53 in magnitude are exact in this
                // form.
                writeDouble(static_cast<double>(v));
            } else if constexpr (std::is_same_v<V, double>) {
                writeByte(format::doubleType);
                writeDouble(v);
            } else if constexpr (std::is_same_v<V, bool>) {
                writeByte(format::boolType);
                writeBool(v);
            } else if constexpr (std::is_same_v<V, QString>) {
                // Converted first because the length counts UTF-8 bytes: "é" is one character but
                // is stored with length 2.
                const QByteArray utf8 = v.toUtf8();
                writeByte(format::textType);
                writeUint32(static_cast<quint32>(utf8.size()));
                writeTextBytes(utf8);
            } else {
                writeRecord(v);
            }
        },
        value);
}

void BoxBinaryWriter::writeRecord(const BoxRecord& record)
{
    const BoxTypeAdapter* adapter = m_registry.adapterFor(record.typeId);
    if (adapter == nullptr) {
        throw BoxStoreError(QStringLiteral("No record adapter is registered for type %1.").arg(record.typeId));
    }
    // Type 223 becomes 255, the largest value of a byte; type 224 no longer fits and is written as
    // 21 followed by 320.
    if (record.typeId <= format::maxSingleByteRecordType) {
        writeByte(static_cast<quint8>(record.typeId + format::recordTypeOffset));
    } else {
        writeByte(format::extendedType);
        writeUint16(static_cast<quint16>(record.typeId + format::extendedRecordTypeOffset));
    }
    adapter->writeAny(*this, record.object);
}

} // namespace korvane::boxstore
