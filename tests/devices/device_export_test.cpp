/*
 * Exports three sample devices as CSV and as JSON Lines, parses the text back and checks that
 * nothing was lost or changed. Each test takes the devices from sample(), calls exportDevices,
 * splits the output into records or lines and gathers the readings in a FieldMap. restored() then
 * turns that map into a SensorData that is compared as a whole with the original, so a reading the
 * exporter drops fails the test as much as a wrong one. The CSV test uses its own small parser,
 * which keeps the check independent of the code that writes the file.
 */
#include "app/features/device/data/export/device_export.h"
#include "app/features/device/domain/filter/device_filter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace korvane;

namespace {

// RFC 4180 records: fields split at commas outside quotes, records at CR LF outside quotes.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character. Both are consumed
            // here, otherwise the second would end the quoted part: "a ""b""" gives a "b".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only the pair CR LF ends a record. A lone CR or LF falls through to the last branch
            // and stays in the field.
            record << field;
            field.clear();
            records << record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A record is stored only at its CR LF, so anything left over here was never ended and would
    // be missing from the result.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record has no line end";
    return records;
}

// a CSV value as a reading: empty → none, true/false → flag, a number, else the text
FieldValue csvReading(const QString& text)
{
    if (text.isEmpty()) {
        return std::monostate{};
    }
    if (text == u"true" || text == u"false") {
        return text == u"true";
    }
    bool ok = false;
    // Integers come back as doubles too: co2 400 is read as 400.0, and fromFieldMap has to turn it
    // into the integer again.
    const double number = text.toDouble(&ok);
    return ok ? FieldValue(number) : FieldValue(text);
}

// The readings of an exported record back in SensorData form (lifetime from seconds).
SensorData restored(FieldMap readings, const QString& address, const FieldValue& signal)
{
    if (const FieldValue* lifetime = readings.find(u"lifetime");
        lifetime && std::holds_alternative<double>(*lifetime)) {
        // The export gives seconds while SensorData holds microseconds: 86400.000123 becomes
        // 86400000123. The product may fall just short of the whole number, so it is rounded; a
        // plain cast could lose a microsecond.
        readings.set(QStringLiteral("lifetime"), std::int64_t(std::llround(std::get<double>(*lifetime) * 1e6)));
    } else if (lifetime && std::holds_alternative<std::int64_t>(*lifetime)) {
        readings.set(QStringLiteral("lifetime"), std::get<std::int64_t>(*lifetime) * 1'000'000);
    }
    // Address and signal have columns of their own outside the readings, so they are put back
    // before the comparison.
    readings.set(QStringLiteral("mac"), address);
    readings.set(QStringLiteral("rssi"), signal);
    return SensorData::fromFieldMap(readings);
}

// Input for one export. localNames is keyed by the address text, the same text as the device key.
struct Exported {
    QList<Device> devices;
    QHash<QString, QString> localNames;
};

// The values are picked to be hard to carry: a comma, quotes and a line break in names, negative
// and zero numbers, false beside absent flags, and a device with almost nothing set.
Exported sample()
{
    Metrics climate;
    climate.deviceName = QStringLiteral("KORVANE TH-1, \"Climate\"");
    climate.timeStampMicros = 1'797'234'584'123'456; // 2026-12-14T07:49:44.123Z
    SensorData& d = climate.sensorData;
    d.mac = QStringLiteral("D4:3A:2C:10:00:01");
    // The odd 123 microseconds show whether the fraction of a second survives the export.
    d.lifetime = std::chrono::microseconds(86'400'000'123);
    d.temp = -4.5;
    d.humidity = 45.5;
    d.co2 = 400;
    d.lux = 300;
    d.hall = 7;
    d.accelerationX = 0.1;
    d.accelerationY = -0.2;
    d.accelerationZ = 1.0;
    d.collision = true;
    d.input0 = false;
    d.hw = 1;
    d.sw = 9;
    d.power = 3.0;
    d.rssi = -71;
    d.alarm1 = false;

    Metrics gateway;
    gateway.deviceName = QStringLiteral("KORVANE Host Gateway");
    gateway.timeStampMicros = 1'797'234'590'000'000;
    gateway.sensorData.mac = QStringLiteral("C0:FF:EE:00:00:01");
    // Zero is a reading and must not come back as absent.
    gateway.sensorData.hw = 0;
    gateway.sensorData.rssi = -60;

    Metrics beacon; // never heard with a time stamp, no signal, no names
    beacon.sensorData.mac = QStringLiteral("74:27:8B:DA:B6:44");
    beacon.sensorData.uuid = QStringLiteral("74278bda-b644-4520-8f0c-720eaf059935");
    beacon.sensorData.major = 7;
    beacon.sensorData.minor = 2;
    beacon.sensorData.accuracy = -63;

    // The gateway has an entry with an empty local name and the beacon has no entry. Both must be
    // exported as having no local name.
    return {{TelemetryDevice(DeviceKey{*d.mac}, climate), HostDevice(DeviceKey{*gateway.sensorData.mac}, gateway),
                UnknownDevice(DeviceKey{*beacon.sensorData.mac}, beacon)},
        {{*d.mac, QStringLiteral("Котельная, стойка \"Б\"\nряд 2")}, {*gateway.sensorData.mac, QString()}}};
}

QString lastSeenText(const Device& device)
{
    // Zero means never heard and gives an empty text. Otherwise the division drops the
    // microseconds: 1797234584123456 becomes 1797234584123 ms, shown as .123Z.
    const auto micros = device.metrics().timeStampMicros;
    return micros ? QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC).toString(Qt::ISODateWithMs) : QString();
}

} // namespace

TEST(DeviceExport, CsvParsedBackGivesTheSameValues)
{
    const Exported input = sample();
    const QByteArray bytes = exportDevices(input.devices, input.localNames, ExportFormat::Csv);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(bytes));
    // One header and one record per device, four in all. The line break inside the local name must
    // not add a fifth. The test stops here on a mismatch because the records are indexed below.
    ASSERT_EQ(records.size(), 1 + input.devices.size());

    const QStringList header = records.first();
    ASSERT_EQ(header.size(), 6 + exportReadings().size());
    EXPECT_EQ(header.mid(0, 6).join(QLatin1Char('|')).toStdString(),
        "address|local name|hardware name|kind|signal [dBm]|last seen");
    // Index 6 is the first reading column. A reading with a unit shows it in brackets, one
    // without, such as hall, has the bare name.
    EXPECT_EQ(header.at(6 + 1), QStringLiteral("temp [°C]"));
    EXPECT_EQ(header.at(6 + 3), QStringLiteral("hall"));

    // In the order of sample(). The third device is built as an UnknownDevice, but its uuid, major
    // and minor make it a beacon.
    const char* kinds[] = {"sensor", "gateway", "beacon"};
    for (int i = 0; i < input.devices.size(); ++i) {
        const Device& device = input.devices[i];
        const QStringList& fields = records[i + 1];
        ASSERT_EQ(fields.size(), header.size()) << i;
        EXPECT_EQ(fields[0], device.key().str);
        EXPECT_EQ(fields[1], input.localNames.value(device.key().str));
        EXPECT_EQ(fields[2], device.metrics().deviceName.value_or(QString()));
        EXPECT_EQ(fields[3].toStdString(), kinds[i]);
        EXPECT_EQ(fields[5], lastSeenText(device));
        FieldMap readings;
        for (int column = 0; column < exportReadings().size(); ++column) {
            readings.set(exportReadings()[column].name, csvReading(fields[6 + column]));
        }
        EXPECT_EQ(restored(readings, fields[0], csvReading(fields[4])), device.metrics().sensorData)
            << fields.join(QLatin1Char('|')).toStdString();
    }
    // A literal, so that the time format is not checked against lastSeenText alone.
    EXPECT_EQ(records[1][5], QStringLiteral("2026-12-14T07:49:44.123Z"));
}

TEST(DeviceExport, JsonLinesParsedBackGiveTheSameValuesWithUnits)
{
    const Exported input = sample();
    // Each line ends in a line feed, so three devices split into four parts with the last one
    // empty. The line break in the local name has to be escaped, or it would split its object in
    // two.
    const QList<QByteArray> lines = exportDevices(input.devices, input.localNames, ExportFormat::JsonLines).split('\n');
    ASSERT_EQ(lines.size(), input.devices.size() + 1);
    EXPECT_TRUE(lines.last().isEmpty());

    for (int i = 0; i < input.devices.size(); ++i) {
        const Device& device = input.devices[i];
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(lines[i], &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        const QString localName = input.localNames.value(device.key().str);
        EXPECT_EQ(object.value(u"address").toString(), device.key().str);
        // QJsonValue() is null, while a missing key reads as undefined and compares unequal. The
        // key must therefore be present even when there is no name.
        EXPECT_EQ(object.value(u"localName"), localName.isEmpty() ? QJsonValue() : QJsonValue(localName));
        const auto& hardwareName = device.metrics().deviceName;
        EXPECT_EQ(object.value(u"hardwareName"), hardwareName ? QJsonValue(*hardwareName) : QJsonValue());
        EXPECT_EQ(object.value(u"kind").toString(), fieldKindTag(fieldKindOf(device)));
        const QString seen = lastSeenText(device);
        EXPECT_EQ(object.value(u"lastSeen"), seen.isEmpty() ? QJsonValue() : QJsonValue(seen));

        FieldMap readings;
        const QJsonObject exported = object.value(u"readings").toObject();
        for (const ExportReading& reading : exportReadings()) {
            // A reading that is missing or null gives an empty object here, so its unit is not
            // checked and it goes into the map without a value.
            const QJsonObject entry = exported.value(reading.name).toObject();
            if (!entry.isEmpty()) {
                EXPECT_EQ(entry.value(u"unit").toString(), reading.unit) << reading.name.toStdString();
            }
            readings.set(reading.name, fieldValueFromJson(entry.value(u"value")));
        }
        EXPECT_EQ(restored(readings, device.key().str, fieldValueFromJson(object.value(u"signal"))),
            device.metrics().sensorData)
            << lines[i].toStdString();
    }
}
