#pragma once

#include "app/features/device/domain/entities/sensor_data.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <optional>

namespace korvane {

// The age of the last advertisement: whole seconds + "s" below two minutes, else whole minutes +
// "min" ("0s", "119s", "2min", "75min"); a stamp ahead of `nowMicros` gives "0s".
QString formatTimeSince(std::int64_t timeStampMicros, std::int64_t nowMicros);

// "1 day, 3 hrs", "2 hrs, 1 min", "45 mins"; seconds are never shown.
QString formatDuration(std::chrono::microseconds duration);

// The standard colour swatches the readings are drawn in.
enum class ReadingColor { Blue, Orange, Red, Green, Yellow, Grey700, Grey600, Grey300 };

QColor swatch(ReadingColor color);
ReadingColor temperatureColor(double celsius);
ReadingColor rssiColor(std::int64_t dBm);
ReadingColor batteryColor(double volts);

// Fixed-point text with the given number of decimals ("21.5", "3.0").
QString fixed(double value, int decimals);

// One row of a sensor group of the card's body.
struct SensorRow {
    QString icon;
    QString label;
    QString value;
    // "error", "warning" or empty: a palette colour by role for the value
    QString valueColorRole;
    // the label given to the copy message of a long press; empty: no copy
    QString copyLabel;
};

struct SensorGroup {
    QString title;
    QList<SensorRow> rows;
};

// The body's groups, in order physical sensors, system sensors, iBeacon data; a group whose rows
// are all absent is left out.
QList<SensorGroup> buildSensorGroups(const SensorData& data, bool russian);

// For views: [{title, rows: [{icon, label, value, valueColorRole, copyLabel}, …]}, …]
QVariantList sensorGroupsToVariant(const QList<SensorGroup>& groups);

} // namespace korvane
