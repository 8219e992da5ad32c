/*
 * Converts UUIDs between text and 16 bytes held in the order they are written, most significant
 * first. Parsing gathers the hexadecimal digits and then either fills all the bytes or hands a
 * short value to fromShort, which places it in the base UUID. The text functions go the other way,
 * and what shortText gives parses back to the same UUID.
 */
#include "platform/ble/ble_uuid.h"

#include <stdexcept>

namespace korvane {

namespace {
    // The first four bytes are the slot for a short value; the other twelve mark a UUID as
    // belonging to the base.
    constexpr std::array<std::uint8_t, 16> kBaseUuid{
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5f, 0x9b, 0x34, 0xfb};

    int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    }
} // namespace

std::optional<BleUuid> BleUuid::tryParse(const QString& text)
{
    QString digits;
    digits.reserve(32);
    for (QChar c : text.trimmed()) {
        // Dashes are dropped wherever they stand, and only the digits are counted below. A prefix
        // such as "0x" fails at the "x".
        if (c == u'-')
            continue;
        if (hexValue(c) < 0)
            return std::nullopt;
        digits.append(c);
    }
    if (digits.size() != 4 && digits.size() != 8 && digits.size() != 32) {
        return std::nullopt;
    }
    BleUuid uuid;
    if (digits.size() == 32) {
        for (int i = 0; i < 16; ++i) {
            // Two digits make one byte, the high half first: "fb" gives 15 * 16 + 11 = 251.
            uuid.m_bytes[i] = std::uint8_t(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
        }
        return uuid;
    }
    std::uint32_t value = 0;
    for (QChar c : digits) {
        // "180a" runs through 1, 24 and 384 to 6154, which is 0x180a.
        value = value * 16 + std::uint32_t(hexValue(c));
    }
    return fromShort(value);
}

BleUuid BleUuid::parse(const QString& text)
{
    auto uuid = tryParse(text);
    if (!uuid) {
        throw std::invalid_argument("not a UUID: " + text.toStdString());
    }
    return *uuid;
}

BleUuid BleUuid::fromShort(std::uint32_t value)
{
    BleUuid uuid;
    uuid.m_bytes = kBaseUuid;
    uuid.m_bytes[0] = std::uint8_t(value >> 24);
    uuid.m_bytes[1] = std::uint8_t(value >> 16);
    uuid.m_bytes[2] = std::uint8_t(value >> 8);
    uuid.m_bytes[3] = std::uint8_t(value);
    return uuid;
}

bool BleUuid::isBase() const { return std::equal(m_bytes.begin() + 4, m_bytes.end(), kBaseUuid.begin() + 4); }

QString BleUuid::toString() const
{
    QString text;
    text.reserve(36);
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(u'-');
        text.append(QLatin1Char(hex[m_bytes[i] >> 4]));
        text.append(QLatin1Char(hex[m_bytes[i] & 0xf]));
    }
    return text;
}

QString BleUuid::shortText() const
{
    if (!isBase()) {
        return toString();
    }
    const QString full = toString();
    // With the upper two bytes zero, the value is digits 4 to 7: "0000180a-..." gives "180a".
    if (m_bytes[0] == 0 && m_bytes[1] == 0) {
        return full.mid(4, 4);
    }
    return full.left(8);
}

} // namespace korvane
