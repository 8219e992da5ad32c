/*
 * Checks which devices a DeviceFilter lets through, by query text, by kind and by both together.
 * Devices come from the device() helper, which sets just the fields the filter looks at: address,
 * hardware name and iBeacon data. The local name is not part of a device and is handed to
 * matches() separately. The second test also covers fieldKindOf, which sorts devices into the
 * kinds the filter offers, and the conversion between kinds and their tags.
 */
#include "app/features/device/domain/filter/device_filter.h"

#include <gtest/gtest.h>

using namespace korvane;

namespace {

// How much iBeacon data a test device carries: none, uuid with major and minor, or the uuid alone.
enum class Beacon { None, Shown, Hidden };

Device device(DeviceKind kind, const QString& key, const QString& hardwareName = {}, Beacon iBeacon = Beacon::None)
{
    Metrics metrics;
    // An empty name leaves the optional unset, as for a device that sent no name, rather than set
    // to an empty text.
    if (!hardwareName.isEmpty()) {
        metrics.deviceName = hardwareName;
    }
    metrics.sensorData.mac = key;
    if (iBeacon != Beacon::None) {
        metrics.sensorData.uuid = QStringLiteral("c8fd1900-0000-4000-8000-000000000701");
    }
    // Major and minor make the difference between the kinds: with the uuid alone a telemetry
    // device still counts as a sensor.
    if (iBeacon == Beacon::Shown) {
        metrics.sensorData.major = 7;
        metrics.sensorData.minor = 1;
    }
    switch (kind) {
    case DeviceKind::Telemetry:
        return TelemetryDevice(DeviceKey{key}, metrics);
    case DeviceKind::Host:
        return HostDevice(DeviceKey{key}, metrics);
    case DeviceKind::Unknown:
        break;
    }
    return UnknownDevice(DeviceKey{key}, metrics);
}

} // namespace

TEST(DeviceFilter, QueryMatchesAddressFragmentsAndBothNamesIgnoringCase)
{
    const Device sensor
        = device(DeviceKind::Telemetry, QStringLiteral("D4:3A:2C:10:00:01"), QStringLiteral("KORVANE TH-1 Climate"));
    const QString localName = QStringLiteral("Котельная, стойка 2");
    struct Case {
        const char* query;
        bool matches;
    };
    // Without colons the address reads D43A2C100001, which contains A2C1000 but not ace. Colons
    // and dashes in a query are optional, a blank inside it is kept as typed, and blanks around it
    // are dropped.
    const Case cases[] = {
        {"", true}, {"   ", true}, {"d4:3a", true}, // as typed, other case
        {"4:3A:2", true}, // starting and ending inside a pair
        {"d43a2c", true}, // without colons
        {"A2C1000", true}, // without colons, across pairs
        {"3a-2c", true}, // other separator
        {" 00:01 ", true}, // blanks around
        {"D4:3A:2C:10:00:02", false}, {"d43a2c100002", false},
        {"ace", false}, // hexadecimal, but no part of the address
        {"10 00", false}, // a blank is no separator
        {"climate", true}, // hardware name
        {"th-1", true}, {"КОТЕЛЬНАЯ", true}, // local name, Cyrillic in other case
        {"стойка 2", true}, {"boiler", false}, {"climate sensor", false}, // the whole query is one fragment
    };
    // The queries are UTF-8 because some are Cyrillic, and ignoring case has to work for those
    // letters too.
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceFilter(QString::fromUtf8(c.query)).matches(sensor, localName), c.matches) << c.query;
    }
    // without a local name or a hardware name only the address can match
    const Device bare = device(DeviceKind::Unknown, QStringLiteral("C0:FF:EE:00:00:07"));
    EXPECT_TRUE(DeviceFilter(QStringLiteral("c0ffee")).matches(bare));
    EXPECT_FALSE(DeviceFilter(QStringLiteral("climate")).matches(bare));
    // A filter is active only if it can exclude something: a query of blanks counts as empty,
    // while a chosen kind is enough without a query.
    EXPECT_FALSE(DeviceFilter().isActive());
    EXPECT_FALSE(DeviceFilter(QStringLiteral("  ")).isActive());
    EXPECT_TRUE(DeviceFilter({}, {FieldKind::Beacon}).isActive());
}

TEST(DeviceFilter, KindsPickSensorsGatewaysAndBeaconsAndCombineWithTheQuery)
{
    const QList<Device> devices{
        device(DeviceKind::Telemetry, QStringLiteral("D4:3A:2C:10:00:01"), QStringLiteral("Climate")),
        device(DeviceKind::Host, QStringLiteral("D4:3A:2C:20:00:01"), QStringLiteral("Gateway")),
        // a sensor showing its iBeacon frame is a beacon; so is a stranger's iBeacon
        device(DeviceKind::Telemetry, QStringLiteral("C8:FD:19:00:07:01"), QStringLiteral("Beacon Tag"), Beacon::Shown),
        device(DeviceKind::Unknown, QStringLiteral("74:27:8B:DA:B6:44"), {}, Beacon::Shown),
        device(DeviceKind::Unknown, QStringLiteral("66:55:44:33:22:11")),
        // a sensor whose definition hides the iBeacon group keeps only the uuid: still a sensor
        device(DeviceKind::Telemetry, QStringLiteral("D4:3A:2C:10:00:02"), QStringLiteral("Climate"), Beacon::Hidden),
    };
    // In the order of the devices above. The two Beacon entries come from different device kinds,
    // so the iBeacon data outweighs the kind the device was built with.
    const FieldKind expectedKinds[] = {FieldKind::Sensor, FieldKind::Gateway, FieldKind::Beacon, FieldKind::Beacon,
        FieldKind::Other, FieldKind::Sensor};
    for (int i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(fieldKindOf(devices[i]), expectedKinds[i]) << devices[i].key().str.toStdString();
    }

    // Lists the first two address pairs of the devices let through, in list order. Three devices
    // share D4:3A, so one match shows it once and two matches show it twice.
    const auto keysOf = [&](const DeviceFilter& filter) {
        QStringList keys;
        for (const Device& d : devices) {
            if (filter.matches(d)) {
                keys << d.key().str.left(5);
            }
        }
        return keys.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(keysOf(DeviceFilter()), "D4:3A D4:3A C8:FD 74:27 66:55 D4:3A");
    // An empty set of kinds lets every kind through; a filled one lets through just the kinds in
    // it.
    EXPECT_EQ(keysOf(DeviceFilter({}, {FieldKind::Sensor})), "D4:3A D4:3A");
    EXPECT_EQ(keysOf(DeviceFilter({}, {FieldKind::Gateway, FieldKind::Beacon})), "D4:3A C8:FD 74:27");
    EXPECT_EQ(keysOf(DeviceFilter({}, {FieldKind::Other})), "66:55");
    // The query fits three addresses and the kind leaves only the gateway. Query and kind must
    // both match, which is why "climate" with Beacon finds nothing: both devices of that name are
    // sensors.
    EXPECT_EQ(keysOf(DeviceFilter(QStringLiteral("d43a2c"), {FieldKind::Gateway})), "D4:3A");
    EXPECT_EQ(keysOf(DeviceFilter(QStringLiteral("climate"), {FieldKind::Beacon})), "");
    EXPECT_EQ(keysOf(DeviceFilter(QStringLiteral("2c:10"), {FieldKind::Sensor})), "D4:3A D4:3A");

    // Reading a tag forgives case, blanks around it and a plural. "host" is a DeviceKind but no
    // tag for the gateway kind, so it gives nothing.
    EXPECT_EQ(fieldKindFromTag(QStringLiteral("Sensors")), FieldKind::Sensor);
    EXPECT_EQ(fieldKindFromTag(QStringLiteral("gateway")), FieldKind::Gateway);
    EXPECT_EQ(fieldKindFromTag(QStringLiteral(" BEACON ")), FieldKind::Beacon);
    EXPECT_EQ(fieldKindFromTag(QStringLiteral("host")), std::nullopt);
    for (const FieldKind kind : {FieldKind::Sensor, FieldKind::Gateway, FieldKind::Beacon, FieldKind::Other}) {
        EXPECT_EQ(fieldKindFromTag(fieldKindTag(kind)), kind);
    }
}
