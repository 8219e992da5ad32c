#pragma once

#include "platform/box_store/box_value.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

namespace korvane::boxstore {

class BoxTypeRegistry;

// One frame of the log: a value frame sets its key, a deletion frame (no value) removes it.
struct BoxFrame {
    BoxKey key;
    std::optional<BoxValue> value;
    qint64 offset = 0;
    qint64 length = 0;
};

// The standard CRC-32 (as in zlib and PNG) of `bytes`.
quint32 frameChecksum(QByteArrayView bytes);

// The bytes of one frame: length, key, value (none for a deletion), checksum.
QByteArray encodeFrame(const BoxKey& key, const std::optional<BoxValue>& value, const BoxTypeRegistry& registry);

// Reads the frames of `bytes` from offset 0 in file order and hands each usable one to
// `onFrame`. Stops at the first unusable frame (fewer than 4 bytes left, a length below 8 or
// beyond the end, a checksum that does not match) and gives its offset; gives bytes.size()
// when every frame was usable. A frame with a valid checksum whose key or value cannot be
// decoded throws BoxStoreError.
qint64 replayFrames(
    QByteArrayView bytes, const BoxTypeRegistry& registry, const std::function<void(BoxFrame&&)>& onFrame);

} // namespace korvane::boxstore
