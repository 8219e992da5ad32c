#pragma once

#include "platform/box_store/box_value.h"

#include <QByteArrayView>

namespace korvane::boxstore {

class BoxTypeRegistry;

// Reads keys and values from a range of bytes. Running out of bytes throws BoxRangeError
// ("Not enough bytes available."); undecodable content throws BoxStoreError.
class BoxBinaryReader {
public:
    BoxBinaryReader(QByteArrayView bytes, const BoxTypeRegistry& registry);

    qsizetype availableBytes() const { return m_bytes.size() - m_position; }
    qsizetype position() const { return m_position; }

    quint8 readByte();
    quint16 readUint16();
    quint32 readUint32();
    double readDouble();
    // One byte; any non-zero byte is true.
    bool readBool();
    // `byteCount` bytes of UTF-8.
    QString readText(quint32 byteCount);

    BoxKey readKey();
    // One value: its type byte, then its data (records through their registered adapter).
    BoxValue read();

private:
    void require(qsizetype count) const;
    BoxValue readRecord(quint32 typeId, quint8 typeByte);

    QByteArrayView m_bytes;
    const BoxTypeRegistry& m_registry;
    qsizetype m_position = 0;
    int m_depth = 0;
};

} // namespace korvane::boxstore
