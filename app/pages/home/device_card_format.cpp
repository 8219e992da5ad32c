/*
 * Turns raw device readings into the texts, colours and grouped rows of a device card. Small
 * formatters and threshold functions handle single values, and the colour functions return a named
 * colour that swatch() converts to RGB in a separate step. buildSensorGroups() uses the formatters
 * to make rows only for readings that are present, and sensorGroupsToVariant() repacks the result
 * for views. The functions share no state and depend only on their arguments; even the current
 * time is passed in.
 */
#include "app/pages/home/device_card_format.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

    // The plural "s" starts at 2, so zero stays singular: "0 min", "1 min", "2 mins".
    QString plural(std::int64_t count, const char* unit)
    {
        return QStringLiteral("%1 %2%3")
            .arg(count)
            .arg(QLatin1String(unit))
            .arg(count >= 2 ? QStringLiteral("s") : QString());
    }

    QString bit(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

QString formatTimeSince(std::int64_t timeStampMicros, std::int64_t nowMicros)
{
    // a stamp ahead of the clock (the wall clock set back) reads as just now, not as "-5s"
    const std::int64_t elapsed = std::max<std::int64_t>(0, nowMicros - timeStampMicros);
    const std::int64_t minutes = elapsed / 60'000'000; // truncated towards zero
    // The switch to minutes comes at two full minutes: 119,900,000 µs is 1 whole minute and reads
    // "119s", while 120,000,000 µs reads "2min".
    if (minutes < 2) {
        return QStringLiteral("%1s").arg(elapsed / 1'000'000);
    }
    return QStringLiteral("%1min").arg(minutes);
}

QString formatDuration(std::chrono::microseconds duration)
{
    // Each unit is cut down to whole numbers and then reduced by the next larger one: 27 h 5 min
    // gives 1 day, 3 hours and 5 minutes. Only the two largest units are shown, so this reads "1
    // day, 3 hrs" and the minutes are dropped.
    const std::int64_t days = std::chrono::duration_cast<std::chrono::hours>(duration).count() / 24;
    const std::int64_t hours = std::chrono::duration_cast<std::chrono::hours>(duration).count() % 24;
    const std::int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count() % 60;
    if (days >= 1) {
        return plural(days, "day") + QStringLiteral(", ") + plural(hours, "hr");
    }
    if (hours >= 1) {
        return plural(hours, "hr") + QStringLiteral(", ") + plural(minutes, "min");
    }
    // Anything under a minute ends up here as "0 min".
    return plural(minutes, "min");
}

QColor swatch(ReadingColor color)
{
    switch (color) {
    case ReadingColor::Blue:
        return QColor(0x21, 0x96, 0xF3);
    case ReadingColor::Orange:
        return QColor(0xFF, 0x98, 0x00);
    case ReadingColor::Red:
        return QColor(0xF4, 0x43, 0x36);
    case ReadingColor::Green:
        return QColor(0x4C, 0xAF, 0x50);
    case ReadingColor::Yellow:
        return QColor(0xFF, 0xEB, 0x3B);
    case ReadingColor::Grey700:
        return QColor(0x61, 0x61, 0x61);
    case ReadingColor::Grey600:
        return QColor(0x75, 0x75, 0x75);
    case ReadingColor::Grey300:
        return QColor(0xE0, 0xE0, 0xE0);
    }
    // Reached only by a value outside the enumeration; the result is an invalid QColor. A new
    // enumerator needs its own case above.
    return {};
}

ReadingColor temperatureColor(double celsius)
{
    if (celsius < 0) {
        return ReadingColor::Blue;
    }
    if (celsius > 30) {
        return ReadingColor::Red;
    }
    return ReadingColor::Orange; // 0 to 30, and not-a-number
}

ReadingColor rssiColor(std::int64_t dBm)
{
    // The limits belong to the better colour: -69 is green, -70 to -89 is yellow, and -90 is red.
    if (dBm >= -69) {
        return ReadingColor::Green;
    }
    if (dBm >= -89) {
        return ReadingColor::Yellow;
    }
    return ReadingColor::Red;
}

ReadingColor batteryColor(double volts)
{
    // Exactly 3.4 V is still yellow, as is exactly 3.2 V. Not-a-number fails both comparisons and
    // comes out red.
    if (volts > 3.4) {
        return ReadingColor::Green;
    }
    if (volts >= 3.2) {
        return ReadingColor::Yellow;
    }
    return ReadingColor::Red;
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

QList<SensorGroup> buildSensorGroups(const SensorData& data, bool russian)
{
    // Both texts are decoded as UTF-8, which the Cyrillic literals need.
    auto tr = [russian](const char* english, const char* russianText) {
        return russian ? QString::fromUtf8(russianText) : QString::fromUtf8(english);
    };
    QList<SensorGroup> groups;

    SensorGroup physical{tr("Physical sensors", "Физические датчики"), {}};
    // The test asks whether a reading is present, not whether it is non-zero, so a temperature of
    // 0 still gets its row. The same holds for the readings below.
    if (data.temp) {
        // Rows are filled by position: icon, label, value, colour role, copy label. The trailing
        // empty braces mean no special colour and no copying.
        physical.rows.append({QStringLiteral("thermostat"), tr("Temperature", "Температура"),
            fixed(*data.temp, 1) + QStringLiteral("°C"), {}, {}});
    }
    if (data.hall) {
        physical.rows.append(
            {QStringLiteral("explore"), tr("Hall Sensor", "Датчик Холла"), QString::number(*data.hall), {}, {}});
    }
    if (data.humidity) {
        physical.rows.append({QStringLiteral("water_drop"), tr("Humidity", "Влажность"),
            fixed(*data.humidity, 1) + QStringLiteral("%"), {}, {}});
    }
    if (data.co2) {
        physical.rows.append({QStringLiteral("co2"), QStringLiteral("CO2"),
            QString::number(*data.co2) + QStringLiteral(" ppm"), {}, {}});
    }
    if (data.lux) {
        physical.rows.append({QStringLiteral("light_mode"), tr("Light Intensity", "Интенсивность освещения"),
            QString::number(*data.lux) + QStringLiteral(" ") + tr("lux", "люкс"), {}, {}});
    }

    SensorGroup system{tr("System sensors", "Системные датчики"), {}};
    if (data.lifetime) {
        system.rows.append(
            {QStringLiteral("timer"), tr("Lifetime", "Время работы"), formatDuration(*data.lifetime), {}, {}});
    }
    if (data.power) {
        system.rows.append({QStringLiteral("battery_full"), tr("Battery", "Батарея"),
            fixed(*data.power, 1) + QStringLiteral(" V"), {}, {}});
    }
    // The three axes share one row, so if one of them is missing the row is left out.
    if (data.accelerationX && data.accelerationY && data.accelerationZ) {
        system.rows.append({QStringLiteral("speed"), tr("Acceleration", "Ускорение"),
            QStringLiteral("X: %1, Y: %2, Z: %3")
                .arg(fixed(*data.accelerationX, 2), fixed(*data.accelerationY, 2), fixed(*data.accelerationZ, 2)),
            {}, {}});
    }
    if (data.input0) {
        system.rows.append({QStringLiteral("input"), tr("Input 0", "Вход 0"), bit(*data.input0), {}, {}});
    }
    // input 1 and the collision flag share one status bit; input 1 wins when both are present
    const std::optional<bool> input1 = data.input1 ? data.input1 : data.collision;
    if (input1) {
        // A set bit is coloured as an error; a clear one keeps the ordinary colour.
        system.rows.append({QStringLiteral("input"), tr("Input 1", "Вход 1"), bit(*input1),
            *input1 ? QStringLiteral("error") : QString(), {}});
    }
    // Both flags must be present, since a text such as "No alarms" makes a statement about the two
    // together.
    if (data.alarm1 && data.alarm2) {
        const bool one = *data.alarm1;
        const bool two = *data.alarm2;
        const QString text = one && two ? QStringLiteral("Both alarms active")
            : one                       ? QStringLiteral("Alarm 1 active")
            : two                       ? QStringLiteral("Alarm 2 active")
                                        : QStringLiteral("No alarms");
        system.rows.append({QStringLiteral("warning"), tr("Alarms", "Предупреждения"), text,
            one || two ? QStringLiteral("warning") : QString(), {}});
    }

    SensorGroup beacon{tr("IBeacon data", "Данные IBeacon"), {}};
    if (data.uuid) {
        // The only row with a copy label, so the only one that offers copying.
        beacon.rows.append(
            {QStringLiteral("fingerprint"), QStringLiteral("UUID"), *data.uuid, {}, QStringLiteral("UUID")});
    }
    if (data.minor) {
        beacon.rows.append({QStringLiteral("tag"), QStringLiteral("Minor"), QString::number(*data.minor), {}, {}});
    }
    if (data.major) {
        beacon.rows.append({QStringLiteral("tag"), QStringLiteral("Major"), QString::number(*data.major), {}, {}});
    }
    if (data.accuracy) {
        beacon.rows.append({QStringLiteral("social_distance"), tr("Distance", "Расстояние"),
            fixed(*data.accuracy, 2) + QStringLiteral(" m"), {}, {}});
    }

    // The order of this list is the order on the card. Pointers let each group be moved into the
    // result without copying its rows; the local groups are not used after that.
    for (SensorGroup* group : {&physical, &system, &beacon}) {
        if (!group->rows.isEmpty()) {
            groups.append(std::move(*group));
        }
    }
    return groups;
}

// Converts the groups into nested lists and maps. The key strings are what views look fields up
// by, so renaming one means changing the views that read it.
QVariantList sensorGroupsToVariant(const QList<SensorGroup>& groups)
{
    QVariantList list;
    for (const SensorGroup& group : groups) {
        QVariantList rows;
        for (const SensorRow& row : group.rows) {
            rows.append(QVariantMap{{QStringLiteral("icon"), row.icon}, {QStringLiteral("label"), row.label},
                {QStringLiteral("value"), row.value}, {QStringLiteral("valueColorRole"), row.valueColorRole},
                {QStringLiteral("copyLabel"), row.copyLabel}});
        }
        list.append(QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("rows"), rows}});
    }
    return list;
}

} // namespace korvane
