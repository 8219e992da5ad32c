#pragma once

#include "app/features/device/domain/entities/device.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace korvane {

// The inventory of a device list as a file: the home page's export and `korvane-cli scan --csv`.
//
// Every device gives one record with, in this order: the address, the local name (the name the
// user gave it on this computer), the hardware name (its hardware definition's display name), its
// kind (fieldKindTag: sensor, gateway, beacon, other), the signal in dBm, the time it was last
// heard (ISO 8601 in UTC with milliseconds, "2026-12-16T07:49:44.123Z") and every reading of
// exportReadings(). An absent value is an empty CSV field or a JSON null; a reading absent from a
// device is left out of its JSON "readings" object.
//
// CSV (RFC 4180): a header line, then one line per device; lines end with CR LF; a field holding a
// comma, a quote, CR or LF is enclosed in quotes and its quotes doubled. The reading columns are
// named "name [unit]" ("temp [°C]", or just "hall" without a unit). Flags read true or false.
//
// JSON lines: one compact object per device and line (LF):
//   {"address":"D4:…","localName":"Boiler room"|null,"hardwareName":"…"|null,"kind":"sensor",
//    "signal":-71|null,"lastSeen":"…Z"|null,"readings":{"temp":{"value":21.5,"unit":"°C"},…}}
// A reading without a unit has "unit":"".
//
// The text is UTF-8 without a byte order mark.
enum class ExportFormat { Csv, JsonLines };

// One exported reading: its name (the device JSON's key) and its unit, empty for counts, codes,
// flags and texts.
struct ExportReading {
    QString name;
    QString unit;
};

// The exported readings in column order: every reading a device can carry besides its address and
// signal. "lifetime" is given in seconds.
const QList<ExportReading>& exportReadings();

// The devices in the given order; `localNames` maps a device's key text to its local name (a
// missing or empty one is none).
QByteArray exportDevices(const QList<Device>& devices, const QHash<QString, QString>& localNames, ExportFormat format);

} // namespace korvane
