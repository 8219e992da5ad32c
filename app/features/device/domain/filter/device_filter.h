#pragma once

#include "app/features/device/domain/entities/device.h"

#include <QList>
#include <QString>

#include <optional>

namespace korvane {

// What a technician looks for in a list: a sensor, a gateway or a beacon. A device has exactly
// one: a host gateway is a gateway; any other device that shows iBeacon readings (`major` or
// `minor` present after its hardware definition's clearing: a definition that hides the iBeacon
// group leaves only `uuid`, and such a device is not shown as a beacon) is a beacon; a remaining
// telemetry device is a sensor; everything else is of no kind (Other).
enum class FieldKind { Sensor, Gateway, Beacon, Other };

FieldKind fieldKindOf(const Device& device);
// "sensor", "gateway", "beacon" or "other"
QString fieldKindTag(FieldKind kind);
// The kind of a tag as fieldKindTag writes it (also the plural "sensors", …), case-insensitive;
// none for anything else.
std::optional<FieldKind> fieldKindFromTag(const QString& tag);

// The search of a device list: a query text and a set of kinds. The application's search field
// and chips and `korvane-cli scan --filter` use this one matcher.
//
// The query (blanks around it ignored) matches, case-insensitively, a part of
//  - the address: the query as typed ("3a:2c"), or, when it holds only hexadecimal digits and the
//    separators ':' and '-', its digits against the address without separators ("d43a2c", "3A-2C");
//  - the local name (the name the user gave the device on this computer);
//  - the hardware name (the matching hardware definition's display name).
// An empty query matches every device. With kinds given, a device must also be of one of them;
// no kinds means every kind (Other included).
class DeviceFilter {
public:
    DeviceFilter() = default;
    explicit DeviceFilter(QString query, QList<FieldKind> kinds = {});

    const QString& query() const { return m_query; }
    const QList<FieldKind>& kinds() const { return m_kinds; }
    // false when the filter lets every device through
    bool isActive() const { return !m_query.isEmpty() || !m_kinds.isEmpty(); }

    bool matches(const Device& device, const QString& localName = {}) const;
    // the text part alone, for callers that hold the texts rather than a Device
    bool matchesText(const QString& address, const QString& localName, const QString& hardwareName) const;

private:
    QString m_query; // trimmed
    QString m_hexDigits; // the query's hexadecimal digits when it is an address fragment, else empty
    QList<FieldKind> m_kinds;
};

} // namespace korvane
