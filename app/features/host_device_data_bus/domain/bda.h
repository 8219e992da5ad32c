#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace korvane {

// A MAC text that cannot be read as a Bluetooth device address.
class InvalidMacAddress : public std::invalid_argument {
public:
    explicit InvalidMacAddress(const QString& text, const QString& reason);
};

// The Bluetooth device address of a bound sensor as the gateway stores it: six bytes, least
// significant octet of the MAC first (11:22:33:44:55:66 travels as 66 55 44 33 22 11).
class Bda {
public:
    using Bytes = std::array<std::uint8_t, 6>;

    explicit Bda(const Bytes& bda)
        : m_bda(bda)
    {
    }
    // Six bytes in wire order; throws std::invalid_argument for any other length.
    static Bda fromWire(const QByteArray& bytes);

    // "11:22:33:44:55:66" → bytes 66 55 44 33 22 11. Parts after the sixth are ignored; fewer
    // than six parts, an empty part or a part that is not one or two hexadecimal digits throw
    // InvalidMacAddress.
    static Bda fromMac(const QString& mac);

    // the six bytes from last to first, two upper-case hexadecimal digits each, joined by ":"
    QString toMac() const;
    // "Bda(11:22:33:44:55:66)"
    QString toString() const;

    const Bytes& bda() const { return m_bda; }
    QByteArray toWire() const;

    // equal when the MAC texts are equal, which is when the bytes are
    bool operator==(const Bda& other) const { return m_bda == other.m_bda; }
    bool operator!=(const Bda& other) const { return !(*this == other); }

private:
    Bytes m_bda;
};

inline size_t qHash(const Bda& bda, size_t seed = 0) { return qHashBits(bda.bda().data(), bda.bda().size(), seed); }

} // namespace korvane
