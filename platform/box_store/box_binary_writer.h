#pragma once

#include "platform/box_store/box_value.h"

#include <QByteArray>

namespace korvane::boxstore {

class BoxTypeRegistry;

// Writes keys and values in the box file's encoding into a growing buffer.
class BoxBinaryWriter {
public:
    explicit BoxBinaryWriter(const BoxTypeRegistry& registry, qsizetype initialCapacity = 4096);

    const QByteArray& bytes() const { return m_buffer; }
    QByteArray takeBytes() { return std::move(m_buffer); }
    qsizetype size() const { return m_buffer.size(); }

    void writeByte(quint8 value);
    void writeUint16(quint16 value);
    void writeUint32(quint32 value);
    // Overwrites four bytes already written at `offset`.
    void setUint32(qsizetype offset, quint32 value);
    void writeDouble(double value);
    void writeBool(bool value);
    // The UTF-8 bytes of `text`, without a length.
    void writeTextBytes(const QByteArray& utf8);

    // Throws BoxStoreError for a text key longer than 255 UTF-8 bytes.
    void writeKey(const BoxKey& key);
    // One value: its type byte, then its data. Throws BoxStoreError for a record whose type
    // is not registered.
    void write(const BoxValue& value);

private:
    void writeRecord(const BoxRecord& record);

    QByteArray m_buffer;
    const BoxTypeRegistry& m_registry;
};

} // namespace korvane::boxstore
