#pragma once

#include "platform/ble/ble_uuid.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace korvane {

// A scenario file that cannot be used: the message names the file and the offending entry.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reading that changes over time: constant when `periodSeconds` is 0, else it moves from
// `min` to `max` and back once per period (starting at `start`).
struct SimulatedReading {
    double start = 0.0;
    double min = 0.0;
    double max = 0.0;
    double periodSeconds = 0.0;

    double valueAt(double elapsedSeconds) const;
};

// One manufacturer-data entry of a packet.
struct SimulatedPayload {
    enum class Kind { Korvane, IBeacon, Raw };
    std::uint16_t company = 0;
    Kind kind = Kind::Raw;
    // Korvane: readings by frame field name ("hw", "sw", "lifetime", "power", "status",
    // "accelerationX/Y/Z", "hall", "lux", "humidity", "temp", "co2"); lifetime grows with time.
    QMap<QString, SimulatedReading> readings;
    // Raw and IBeacon: the payload bytes
    QByteArray bytes;
};

// One over-the-air packet: the advertisement or the scan response. Each is reported as its own
// scan result, as the Windows stack does.
struct SimulatedPacket {
    bool scanResponse = false;
    bool carriesName = false;
    QList<SimulatedPayload> manufacturerData;
};

struct SimulatedCharacteristicConfig {
    BleUuid uuid;
    bool read = false, write = false, writeWithoutResponse = false, notify = false, indicate = false;
    QByteArray value;
};

struct SimulatedServiceConfig {
    BleUuid uuid;
    bool primary = true;
    QList<SimulatedCharacteristicConfig> characteristics;
    QList<BleUuid> includedServices;
};

struct SimulatedProfileConfig {
    QString name;
    QJsonObject options;
};

// Scripted misbehaviour of one device. Counters are used up one per attempt.
struct SimulatedFaults {
    int connectFailures = 0; // the next N connects fail with an error
    int connectsWithoutLink = 0; // the next N connects report success but no link comes up
    int silentConnects = 0; // the next N connects never answer
    bool linkAlreadyUp = false; // the link is up before anyone connects
    int responseDelayMs = 0; // added to every read, write, notification and discovery
    bool silentReads = false; // reads never answer
    bool silentWrites = false; // writes never answer
    bool silentNotifications = false; // notifications are never delivered
    int writeErrors = 0; // the next N writes fail with an error
    int dropLinkAfterMs = -1; // the link drops this long after it came up (-1: never)
    int dropLinkAfterWrites = -1; // the link drops after this many writes (-1: never)
};

struct SimulatedLatency {
    int connectMs = 400;
    int disconnectMs = 60;
    int discoveryMs = 250;
    int gattMs = 30;
};

struct SimulatedDeviceConfig {
    QString id;
    QString name;
    int advertisingIntervalMs = 1000;
    int rssi = -65;
    int rssiDrift = 0;
    std::int64_t appearAtMs = 0;
    std::optional<std::int64_t> vanishAtMs;
    QList<SimulatedPacket> packets;
    bool connectable = true;
    int maxMtu = 247;
    SimulatedLatency latency;
    QList<SimulatedServiceConfig> services;
    QList<SimulatedProfileConfig> profiles;
    SimulatedFaults faults;
};

// A scripted switch of the adapter while the radio runs: at `atMs` scenario milliseconds after
// the radio was made, the adapter is switched on or off.
struct SimulatedAdapterSwitch {
    std::int64_t atMs = 0;
    bool poweredOn = true;
};

struct SimulatedScenario {
    // all scenario durations are multiplied by this (tests run scenarios faster with < 1)
    double timeScale = 1.0;
    std::uint32_t seed = 1;
    bool adapterPoweredOn = true;
    // The stack reports a device again only when its data or its signal strength changed, until the
    // scan is started anew (as Qt on Windows does); by default every packet is reported.
    bool silentOnUnchangedAdvertisements = false;
    // switches of the adapter while running, in the order of the file
    QList<SimulatedAdapterSwitch> adapterScript;
    QList<SimulatedDeviceConfig> devices;

    // Throws ScenarioError.
    static SimulatedScenario fromFile(const QString& path);
    static SimulatedScenario fromJson(const QByteArray& json, const QString& sourceName = QStringLiteral("scenario"));
};

} // namespace korvane
