/*
 * Converts a six-byte Bluetooth address between the gateway's byte order and its MAC text. The
 * stored array starts with the text's last pair, so both text conversions reverse the order while
 * both wire conversions copy it unchanged. The two factories check their input before they build a
 * value, and bad input leaves them as an exception.
 */
#include "app/features/host_device_data_bus/domain/bda.h"

#include <QStringList>

#include <algorithm>

namespace korvane {

namespace {
    // Spelt out as ranges because QChar's own digit test also accepts digits of other scripts.
    bool isAsciiHexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    }
} // namespace

InvalidMacAddress::InvalidMacAddress(const QString& text, const QString& reason)
    : std::invalid_argument(QStringLiteral("Not a MAC address: \"%1\" (%2)").arg(text, reason).toStdString())
{
}

Bda Bda::fromWire(const QByteArray& bytes)
{
    if (bytes.size() != 6) {
        throw std::invalid_argument(
            QStringLiteral("A device address is 6 bytes, not %1").arg(bytes.size()).toStdString());
    }
    Bytes out{};
    for (int i = 0; i < 6; ++i) {
        out[size_t(i)] = std::uint8_t(bytes.at(i));
    }
    return Bda(out);
}

Bda Bda::fromMac(const QString& mac)
{
    const QStringList parts = mac.split(u':');
    if (parts.size() < 6) {
        throw InvalidMacAddress(mac, QStringLiteral("expected six hexadecimal pairs separated by \":\""));
    }
    Bytes out{};
    for (int i = 0; i < 6; ++i) {
        const QString& part = parts.at(i);
        // one or two plain hexadecimal digits: no sign, no "0x", no blanks
        if (part.isEmpty() || part.size() > 2 || !std::all_of(part.cbegin(), part.cend(), isAsciiHexDigit)) {
            throw InvalidMacAddress(
                mac, QStringLiteral("part %1 \"%2\" is not a hexadecimal byte").arg(i + 1).arg(part));
        }
        // The first text part goes to the last index: for 11:22:33:44:55:66, i = 0 stores 0x11 in
        // out[5] and i = 5 stores 0x66 in out[0]. After the check above the value is at most 0xFF,
        // so the cast loses nothing.
        out[size_t(5 - i)] = std::uint8_t(part.toUInt(nullptr, 16));
    }
    return Bda(out);
}

QString Bda::toMac() const
{
    QStringList parts;
    for (int i = 5; i >= 0; --i) {
        // Width 2 with a zero fill keeps a leading zero: 0x0A becomes "0A", not "A".
        parts << QStringLiteral("%1").arg(m_bda[size_t(i)], 2, 16, QChar(u'0')).toUpper();
    }
    return parts.join(u':');
}

QString Bda::toString() const { return QStringLiteral("Bda(") + toMac() + u')'; }

QByteArray Bda::toWire() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bda.data()), qsizetype(m_bda.size()));
}

} // namespace korvane
