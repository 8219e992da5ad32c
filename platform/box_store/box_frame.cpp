/*
 * Turns a key and an optional value into a checksummed frame, and reads a run of such frames back.
 * The length counts the whole frame, its own four bytes included, and the checksum covers all that
 * precedes it. replayFrames() compares the checksum before it decodes anything, so damaged bytes
 * end the replay quietly, while intact bytes that cannot be decoded throw.
 */
#include "platform/box_store/box_frame.h"

#include "platform/box_store/box_binary_reader.h"
#include "platform/box_store/box_binary_writer.h"
#include "platform/box_store/box_errors.h"
#include "platform/box_store/box_format.h"

#include <QtEndian>

#include <zlib.h>

#include <limits>

namespace korvane::boxstore {

quint32 frameChecksum(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes the length as a uInt, which can be narrower than qsizetype, so larger input
        // goes in pieces that continue the same sum.
        const auto chunk = static_cast<uInt>(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return static_cast<quint32>(crc);
}

QByteArray encodeFrame(const BoxKey& key, const std::optional<BoxValue>& value, const BoxTypeRegistry& registry)
{
    BoxBinaryWriter writer(registry);
    writer.writeUint32(0); // the length, set below
    writer.writeKey(key);
    if (value) {
        writer.write(*value);
    }
    // Adds the checksum still to come: integer key 7 with the value true takes 4 + 5 + 2 + 4 = 15
    // bytes, and its deletion 13.
    const qint64 length = writer.size() + 4;
    if (length > std::numeric_limits<quint32>::max()) {
        throw BoxStoreError(QStringLiteral("The value is too large for one frame of the box file."));
    }
    // Must come before the checksum, which covers the length too.
    writer.setUint32(0, static_cast<quint32>(length));
    writer.writeUint32(frameChecksum(writer.bytes()));
    return writer.takeBytes();
}

qint64 replayFrames(
    QByteArrayView bytes, const BoxTypeRegistry& registry, const std::function<void(BoxFrame&&)>& onFrame)
{
    qint64 offset = 0;
    const qint64 size = bytes.size();
    while (offset < size) {
        const qint64 left = size - offset;
        if (left < 4) {
            return offset;
        }
        const qint64 length = qFromLittleEndian<quint32>(bytes.data() + offset);
        if (length < format::frameOverhead || length > left) {
            return offset;
        }
        const QByteArrayView frame = bytes.sliced(offset, length);
        const quint32 stored = qFromLittleEndian<quint32>(frame.data() + length - 4);
        if (frameChecksum(frame.first(length - 4)) != stored) {
            return offset;
        }
        BoxBinaryReader reader(frame.sliced(4, length - format::frameOverhead), registry);
        BoxFrame decoded{reader.readKey(), std::nullopt, offset, length};
        // A stored null still has its type byte, so only a deletion leaves nothing after the key.
        if (reader.availableBytes() > 0) {
            decoded.value = reader.read();
        }
        onFrame(std::move(decoded));
        offset += length;
    }
    return offset;
}

} // namespace korvane::boxstore
