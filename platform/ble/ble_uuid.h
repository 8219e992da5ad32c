#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace korvane {

// A 128-bit GATT UUID. Parsed from 4, 8 or 32 hexadecimal digits (dashes optional); short
// forms are placed into the Bluetooth base UUID 0000xxxx-0000-1000-8000-00805f9b34fb.
class BleUuid {
public:
    BleUuid() = default;

    // Throws std::invalid_argument for any other text.
    static BleUuid parse(const QString& text);
    static std::optional<BleUuid> tryParse(const QString& text);
    static BleUuid fromShort(std::uint32_t value);

    // "0000180a-0000-1000-8000-00805f9b34fb"
    QString toString() const;
    // "180a" for a base UUID with a 16-bit value, "12345678" for a 32-bit one, else the 128-bit text.
    QString shortText() const;
    bool isBase() const;

    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool operator==(const BleUuid& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const BleUuid& other) const { return !(*this == other); }
    bool operator<(const BleUuid& other) const { return m_bytes < other.m_bytes; }

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

inline size_t qHash(const BleUuid& uuid, size_t seed = 0)
{
    return qHashBits(uuid.bytes().data(), uuid.bytes().size(), seed);
}

} // namespace korvane
