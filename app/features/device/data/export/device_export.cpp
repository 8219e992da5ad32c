/*
 * Writes a list of devices as CSV or as one JSON object per line. The readings table fixes which
 * readings are exported, in what order and with which units; the CSV header, the CSV rows and the
 * JSON objects are all built from it, so they stay aligned. Each device's sensor data is first
 * brought into that table order with nulls for absent readings, which CSV renders as empty fields
 * and JSON leaves out.
 */
#include "app/features/device/data/export/device_export.h"

#include "app/features/device/domain/filter/device_filter.h"

#include <QDateTime>

#include <cmath>

namespace korvane {

namespace {

    QString csvField(const QString& text)
    {
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
            && !text.contains(QLatin1Char('\r'))) {
            return text;
        }
        QString quoted = text;
        // Inner quotes are doubled before the outer pair is added, otherwise the enclosing quotes
        // would be doubled too: a "b" becomes "a ""b""".
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }

    QString lastSeen(const Metrics& metrics)
    {
        // A timestamp of zero or below counts as never heard and gives an empty text, which CSV
        // shows as an empty field and JSON as null.
        if (metrics.timeStampMicros <= 0) {
            return {};
        }
        // Integer division drops what is below a millisecond: 1500999 becomes 1500 ms, printed as
        // 1970-01-01T00:00:01.500Z.
        return QDateTime::fromMSecsSinceEpoch(metrics.timeStampMicros / 1000, Qt::UTC).toString(Qt::ISODateWithMs);
    }

    // The readings of exportReadings() in their order; lifetime in seconds, absent ones null.
    FieldMap exportedValues(const SensorData& data)
    {
        const FieldMap all = data.toFieldMap();
        // Gets one entry per table row, absent readings included, because csvLine and jsonLine
        // pair values with columns and units by position alone.
        FieldMap values(std::size_t(exportReadings().size()));
        for (const ExportReading& reading : exportReadings()) {
            if (reading.name == u"lifetime") {
                // Taken from the duration itself rather than from the field map: 90500000 µs
                // becomes 90.5.
                values.set(reading.name,
                    data.lifetime ? FieldValue(double(data.lifetime->count()) / 1e6) : FieldValue(std::monostate{}));
            } else {
                const FieldValue* value = all.find(reading.name);
                values.set(reading.name, value ? *value : FieldValue(std::monostate{}));
            }
        }
        return values;
    }

    bool isAbsent(const FieldValue& value)
    {
        // An array or object has no single-cell form here, so it is dropped like a null.
        return std::holds_alternative<std::monostate>(value) || std::holds_alternative<CompositeValue>(value);
    }

    // a value as CSV text: texts as they are, numbers and flags as in JSON, none empty
    QString csvValue(const FieldValue& value)
    {
        if (isAbsent(value)) {
            return {};
        }
        if (const auto* text = std::get_if<QString>(&value)) {
            return csvField(*text);
        }
        const auto* real = std::get_if<double>(&value);
        // NaN and the infinities have no JSON number form, so they become an empty field.
        return real && !std::isfinite(*real) ? QString() : fieldValueToJsonText(value);
    }

    QString jsonTextOrNull(const QString& text) { return text.isEmpty() ? QStringLiteral("null") : jsonQuoted(text); }

    QString csvHeader()
    {
        // These six fixed columns must match the first six fields of csvLine in number and order.
        QStringList columns{QStringLiteral("address"), QStringLiteral("local name"), QStringLiteral("hardware name"),
            QStringLiteral("kind"), QStringLiteral("signal [dBm]"), QStringLiteral("last seen")};
        for (const ExportReading& reading : exportReadings()) {
            columns << csvField(
                reading.unit.isEmpty() ? reading.name : QStringLiteral("%1 [%2]").arg(reading.name, reading.unit));
        }
        return columns.join(QLatin1Char(','));
    }

    QString csvLine(const Device& device, const QString& localName)
    {
        const Metrics& metrics = device.metrics();
        QStringList fields{csvField(device.key().str), csvField(localName),
            csvField(metrics.deviceName.value_or(QString())), fieldKindTag(fieldKindOf(device)),
            metrics.sensorData.rssi ? QString::number(*metrics.sensorData.rssi) : QString(), lastSeen(metrics)};
        for (const FieldMap::Entry& entry : exportedValues(metrics.sensorData)) {
            fields << csvValue(entry.second);
        }
        return fields.join(QLatin1Char(','));
    }

    QString jsonLine(const Device& device, const QString& localName)
    {
        const Metrics& metrics = device.metrics();
        QStringList readings;
        const auto& units = exportReadings();
        int index = 0;
        for (const auto& [name, value] : exportedValues(metrics.sensorData)) {
            // The index advances before absent values are skipped; advancing it only for written
            // readings would give later ones the wrong unit.
            const QString& unit = units.at(index++).unit;
            if (isAbsent(value)) {
                continue;
            }
            readings << QStringLiteral("%1:{\"value\":%2,\"unit\":%3}")
                            .arg(jsonQuoted(name), fieldValueToJsonText(value), jsonQuoted(unit));
        }
        const QString seen = lastSeen(metrics);
        // The values go into one arg() call, which substitutes in a single pass, so a name
        // containing text such as %2 is not taken for a placeholder. The kind gets its quotes from
        // the template, while the other texts arrive already quoted or as null.
        return QStringLiteral("{\"address\":%1,\"localName\":%2,\"hardwareName\":%3,\"kind\":\"%4\",\"signal\":%5,"
                              "\"lastSeen\":%6,\"readings\":{%7}}")
            .arg(jsonQuoted(device.key().str), jsonTextOrNull(localName),
                jsonTextOrNull(metrics.deviceName.value_or(QString())), fieldKindTag(fieldKindOf(device)),
                metrics.sensorData.rssi ? QString::number(*metrics.sensorData.rssi) : QStringLiteral("null"),
                jsonTextOrNull(seen), readings.join(QLatin1Char(',')));
    }

} // namespace

const QList<ExportReading>& exportReadings()
{
    // A new row adds both a CSV column and a JSON reading. Names must stay unique, as a repeated
    // one would collapse in the FieldMap and shift later values against their columns. Apart from
    // lifetime, a name must also be a key of toFieldMap(), or the reading is exported as absent.
    static const QList<ExportReading> readings{
        {QStringLiteral("lifetime"), QStringLiteral("s")},
        {QStringLiteral("temp"), QStringLiteral("°C")},
        {QStringLiteral("lux"), QStringLiteral("lx")},
        {QStringLiteral("hall"), {}},
        {QStringLiteral("humidity"), QStringLiteral("%")},
        {QStringLiteral("co2"), QStringLiteral("ppm")},
        {QStringLiteral("accelerationX"), QStringLiteral("g")},
        {QStringLiteral("accelerationY"), QStringLiteral("g")},
        {QStringLiteral("accelerationZ"), QStringLiteral("g")},
        {QStringLiteral("collision"), {}},
        {QStringLiteral("input0"), {}},
        {QStringLiteral("input1"), {}},
        {QStringLiteral("hw"), {}},
        {QStringLiteral("sw"), {}},
        {QStringLiteral("power"), QStringLiteral("V")},
        {QStringLiteral("alarm1"), {}},
        {QStringLiteral("alarm2"), {}},
        {QStringLiteral("minor"), {}},
        {QStringLiteral("major"), {}},
        {QStringLiteral("uuid"), {}},
        // the iBeacon frame's calibrated transmit power at one metre
        {QStringLiteral("accuracy"), QStringLiteral("dBm")},
    };
    return readings;
}

QByteArray exportDevices(const QList<Device>& devices, const QHash<QString, QString>& localNames, ExportFormat format)
{
    QString text;
    if (format == ExportFormat::Csv) {
        text += csvHeader() + QLatin1String("\r\n");
    }
    for (const Device& device : devices) {
        const QString localName = localNames.value(device.key().str);
        text += format == ExportFormat::Csv ? csvLine(device, localName) + QLatin1String("\r\n")
                                            : jsonLine(device, localName) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace korvane
