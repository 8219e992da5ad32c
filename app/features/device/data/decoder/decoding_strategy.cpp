/*
 * Turns the raw bytes of one payload field into a typed value, one strategy per wire format. The
 * strategies index or slice the span without checking its size, so the caller must pass at least
 * as many bytes as the format reads.
 */
#include "app/features/device/data/decoder/decoding_strategy.h"

namespace korvane {

std::uint64_t readUnsignedBigEndian(FieldBytes bytes)
{
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) {
        // Each step moves the earlier bytes up by eight bits: 0x01, 0x02 gives 258. Beyond eight
        // bytes the first ones would be shifted out.
        value = (value << 8) | byte;
    }
    return value;
}

FieldValue Uint8DecodingStrategy::decode(FieldBytes bytes) const { return std::int64_t(bytes[0]); }

FieldValue Int8DecodingStrategy::decode(FieldBytes bytes) const { return std::int64_t(std::int8_t(bytes[0])); }

FieldValue Uint16DecodingStrategy::decode(FieldBytes bytes) const
{
    const unsigned high = m_order == ByteOrder::BigEndian ? bytes[0] : bytes[1];
    const unsigned low = m_order == ByteOrder::BigEndian ? bytes[1] : bytes[0];
    return std::int64_t((high << 8) | low);
}

FieldValue Int16DecodingStrategy::decode(FieldBytes bytes) const
{
    // Narrowing to 16 bits before the signed cast brings in the sign: FF FE reads as 65534 and
    // becomes −2.
    return std::int64_t(std::int16_t(std::uint16_t(readUnsignedBigEndian(bytes.first(2)))));
}

FieldValue DurationDecodingStrategy::decode(FieldBytes bytes) const
{
    const auto seconds = std::int32_t(std::uint32_t(readUnsignedBigEndian(bytes.first(4))));
    // Widened before multiplying, because 2148 seconds in microseconds already exceeds a signed
    // 32-bit integer.
    return std::int64_t(seconds) * 1'000'000;
}

FieldValue ScaledValueDecodingStrategy::decode(FieldBytes bytes) const
{
    return double(int(bytes[0]) - m_offset) / m_divisor;
}

FieldValue ByteMaskDecodingStrategy::decode(FieldBytes bytes) const { return (bytes[0] & m_mask) == m_mask; }

FieldValue UUIDDecodingStrategy::decode(FieldBytes bytes) const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    QString text;
    text.reserve(int(bytes.size()) * 2 + 4);
    int digits = 0;
    for (const std::uint8_t byte : bytes) {
        for (const int nibble : {byte >> 4, byte & 0x0F}) {
            // Positions count hex digits without the hyphens; 16 bytes give 32 digits and 36
            // characters.
            if (digits == 8 || digits == 12 || digits == 16 || digits == 20) {
                text.append(QLatin1Char('-'));
            }
            text.append(QLatin1Char(kDigits[nibble]));
            ++digits;
        }
    }
    return text;
}

} // namespace korvane
