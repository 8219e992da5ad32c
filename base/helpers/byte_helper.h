#pragma once

#include <QByteArray>

#include <cstdint>

namespace korvane {

// Fixed-size integer buffers for GATT payloads.
struct ByteHelper {
    // one byte: the low eight bits of `value`
    static QByteArray int8toBytes(int value) { return QByteArray(1, char(std::uint8_t(value & 0xff))); }

    // four bytes, little-endian
    static QByteArray int32toBytes(std::int64_t value)
    {
        const auto v = std::uint32_t(value & 0xffffffff);
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char((v >> (8 * i)) & 0xff);
        }
        return bytes;
    }
};

} // namespace korvane
