/*
 * Sorts devices into field kinds and decides whether a device passes a search. The constructor
 * prepares the query once, and matches() checks the kind before handing the device's texts to
 * matchesText().
 */
#include "app/features/device/domain/filter/device_filter.h"

namespace korvane {

namespace {

    bool isHexDigit(QChar c)
    {
        // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts.
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    // the hexadecimal digits of an address fragment ("3a:2C" → "3a2C"); empty when the text holds
    // anything else or no digit at all
    QString addressDigits(const QString& text)
    {
        QString digits;
        for (const QChar c : text) {
            if (isHexDigit(c)) {
                digits += c;
            } else if (c != u':' && c != u'-') {
                // One foreign character disqualifies the whole query, so "cafe 1" is searched only
                // as typed because of its blank.
                return {};
            }
        }
        return digits;
    }

    QString withoutSeparators(const QString& address)
    {
        QString digits = address;
        digits.remove(QLatin1Char(':'));
        digits.remove(QLatin1Char('-'));
        return digits;
    }

} // namespace

FieldKind fieldKindOf(const Device& device)
{
    // The order of the tests decides: a host with a major value stays a gateway, and telemetry
    // with one is a beacon.
    if (device.isHost()) {
        return FieldKind::Gateway;
    }
    const SensorData& data = device.metrics().sensorData;
    if (data.major || data.minor) {
        return FieldKind::Beacon;
    }
    return device.isTelemetry() ? FieldKind::Sensor : FieldKind::Other;
}

QString fieldKindTag(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Sensor:
        return QStringLiteral("sensor");
    case FieldKind::Gateway:
        return QStringLiteral("gateway");
    case FieldKind::Beacon:
        return QStringLiteral("beacon");
    case FieldKind::Other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<FieldKind> fieldKindFromTag(const QString& tag)
{
    // " Sensors " becomes "sensors" and matches "sensor" plus the plural s.
    const QString text = tag.trimmed().toLower();
    for (const FieldKind kind : {FieldKind::Sensor, FieldKind::Gateway, FieldKind::Beacon, FieldKind::Other}) {
        const QString name = fieldKindTag(kind);
        if (text == name || text == name + QLatin1Char('s')) {
            return kind;
        }
    }
    return std::nullopt;
}

// Members are initialised in declaration order, so m_query must stay declared before m_hexDigits,
// which is computed from the trimmed query.
DeviceFilter::DeviceFilter(QString query, QList<FieldKind> kinds)
    : m_query(std::move(query).trimmed())
    , m_hexDigits(addressDigits(m_query))
    , m_kinds(std::move(kinds))
{
}

bool DeviceFilter::matches(const Device& device, const QString& localName) const
{
    if (!m_kinds.isEmpty() && !m_kinds.contains(fieldKindOf(device))) {
        return false;
    }
    return matchesText(device.key().str, localName, device.metrics().deviceName.value_or(QString()));
}

bool DeviceFilter::matchesText(const QString& address, const QString& localName, const QString& hardwareName) const
{
    if (m_query.isEmpty()) {
        return true;
    }
    if (address.contains(m_query, Qt::CaseInsensitive) || localName.contains(m_query, Qt::CaseInsensitive)
        || hardwareName.contains(m_query, Qt::CaseInsensitive)) {
        return true;
    }
    // The query "3A-2C" gives "3A2C" and finds D4:3A:2C, which the search as typed misses. The
    // emptiness test is essential, since every text contains the empty string. A hit may straddle
    // two bytes: "43a" matches too.
    return !m_hexDigits.isEmpty() && withoutSeparators(address).contains(m_hexDigits, Qt::CaseInsensitive);
}

} // namespace korvane
