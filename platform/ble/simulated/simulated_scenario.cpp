/*
 * Reads the JSON scenario of the demo radio into plain configuration structs and evaluates
 * readings that vary with time. fromFile() passes the bytes to fromJson(), which walks the
 * document from the top down with a Reader. The Reader's methods check one kind of value each and
 * throw ScenarioError at the first fault, naming the source and the path of the value, so a caller
 * gets either a complete scenario or an exception. Absent optional keys take defaults; unknown
 * keys are refused, except in profile options.
 */
#include "platform/ble/simulated/simulated_scenario.h"

#include "platform/ble/simulated/korvane_frame_encoder.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace korvane {

// Without a period or a span the reading is constant at `start`; the early return also keeps both
// divisions below from dividing by zero.
double SimulatedReading::valueAt(double elapsedSeconds) const
{
    if (periodSeconds <= 0.0 || max <= min) {
        return start;
    }
    // a triangle wave through [min, max] that passes `start` at time 0, going up
    const double span = max - min;
    // Phase 0 is min and 0.5 is max. With min 10, max 30, start 15 and a period of 60 s, the start
    // lies a quarter up the span, so the phase begins at 0.125. After 15 s it is 0.375, position
    // 0.75, value 25; after 45 s it is 0.875, on the way down, value 15. A start outside the range
    // is clamped to its nearer end.
    const double startPhase = std::clamp((start - min) / span, 0.0, 1.0) / 2.0;
    double phase = std::fmod(startPhase + elapsedSeconds / periodSeconds, 1.0);
    // std::fmod keeps the sign of its first argument, so a negative time would leave the phase
    // below 0; this brings it back into 0 to 1.
    if (phase < 0)
        phase += 1.0;
    const double position = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;
    return min + span * position;
}

namespace {

    // These are the names SimulatedPeripheral::payloadBytes() looks up. A new frame field has to
    // be added in both places: missing here, a scenario that uses it is refused; missing there,
    // its reading has no effect.
    const QStringList kFrameFields{QStringLiteral("hw"), QStringLiteral("sw"), QStringLiteral("lifetime"),
        QStringLiteral("power"), QStringLiteral("status"), QStringLiteral("accelerationX"),
        QStringLiteral("accelerationY"), QStringLiteral("accelerationZ"), QStringLiteral("hall"), QStringLiteral("lux"),
        QStringLiteral("humidity"), QStringLiteral("temp"), QStringLiteral("co2")};

    // Typed access to the JSON tree. `where` is the path of the value being read and grows on the
    // way down, such as devices[2].packets[0], so that a message points at the exact spot. The
    // only state is the source name.
    class Reader {
    public:
        explicit Reader(QString source)
            : m_source(std::move(source))
        {
        }

        // Being [[noreturn]], it lets callers go on after a failed check without a return of their
        // own. A message reads like "demo.json: devices[2].rssi: must be a whole number from -127
        // to 20".
        [[noreturn]] void fail(const QString& where, const QString& what) const
        {
            throw ScenarioError((m_source + QStringLiteral(": ") + where + QStringLiteral(": ") + what).toStdString());
        }

        // Refuses a misspelt key, which would otherwise be ignored and leave the default in force.
        // A key added to the format must therefore be added to the list at the call as well.
        void allowOnly(const QJsonObject& object, const QString& where, const QStringList& keys) const
        {
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (!keys.contains(it.key()))
                    fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
            }
        }

        // Takes the value itself rather than a parent and key, so it also serves array elements.
        // An absent value is undefined, not an object, and fails here; callers with an optional
        // object test for its presence first.
        QJsonObject object(const QJsonValue& value, const QString& where) const
        {
            if (!value.isObject())
                fail(where, QStringLiteral("must be an object"));
            return value.toObject();
        }

        // An absent key means an empty list, but an explicit null is refused, as it is in the
        // other readers that take a key.
        QJsonArray array(const QJsonObject& parent, const QString& key, const QString& where) const
        {
            const QJsonValue value = parent.value(key);
            if (value.isUndefined())
                return {};
            if (!value.isArray())
                fail(where + u'.' + key, QStringLiteral("must be an array"));
            return value.toArray();
        }

        // The fallback stands in for an absent key only; a value of the wrong type is an error and
        // does not fall back.
        double number(const QJsonObject& parent, const QString& key, const QString& where, double fallback) const
        {
            const QJsonValue value = parent.value(key);
            if (value.isUndefined())
                return fallback;
            if (!value.isDouble() || !std::isfinite(value.toDouble()))
                fail(where + u'.' + key, QStringLiteral("must be a number"));
            return value.toDouble();
        }

        // The range is tested on the double before the cast, so 1e12 is refused instead of
        // overflowing int. 20.0 passes as 20, 20.5 does not. The fallback runs through the same
        // test and must itself lie between low and high.
        int integer(
            const QJsonObject& parent, const QString& key, const QString& where, int fallback, int low, int high) const
        {
            const double value = number(parent, key, where, fallback);
            if (value != std::floor(value) || value < low || value > high) {
                fail(where + u'.' + key, QStringLiteral("must be a whole number from %1 to %2").arg(low).arg(high));
            }
            return int(value);
        }

        // Numbers and texts are not converted: 1 or "true" is refused.
        bool boolean(const QJsonObject& parent, const QString& key, const QString& where, bool fallback) const
        {
            const QJsonValue value = parent.value(key);
            if (value.isUndefined())
                return fallback;
            if (!value.isBool())
                fail(where + u'.' + key, QStringLiteral("must be true or false"));
            return value.toBool();
        }

        // An absent key and an empty text both come back empty. Callers that require a text have
        // to reject the empty one, as device() does for the address and for profile names.
        QString text(const QJsonObject& parent, const QString& key, const QString& where) const
        {
            const QJsonValue value = parent.value(key);
            if (value.isUndefined())
                return {};
            if (!value.isString())
                fail(where + u'.' + key, QStringLiteral("must be a text"));
            return value.toString();
        }

        // Spaces between the digits are allowed, so "0A FF 10" gives three bytes. The pattern
        // check is needed because QByteArray::fromHex skips characters it does not know instead of
        // reporting them. An odd number of digits fails; no digits at all give an empty value.
        QByteArray hex(const QString& digits, const QString& where) const
        {
            static const QRegularExpression pattern(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
            QString compact = digits;
            compact.remove(u' ');
            if (!pattern.match(compact).hasMatch())
                fail(where, QStringLiteral("must be pairs of hexadecimal digits"));
            return QByteArray::fromHex(compact.toLatin1());
        }

        // BleUuid::tryParse decides which forms are accepted; the message only describes them, so
        // the two have to be kept in step.
        BleUuid uuid(const QJsonObject& parent, const QString& key, const QString& where) const
        {
            const auto parsed = BleUuid::tryParse(text(parent, key, where));
            if (!parsed)
                fail(where + u'.' + key, QStringLiteral("must be a UUID of 4, 8 or 32 hexadecimal digits"));
            return *parsed;
        }

        // A plain number is a constant. An object can describe a wave: min 20, max 24 and periodS
        // 600 starts at 20, reaches 24 after 300 s and is back at 20 after 600 s.
        SimulatedReading reading(const QJsonValue& value, const QString& where) const
        {
            SimulatedReading reading;
            if (value.isDouble()) {
                reading.start = reading.min = reading.max = value.toDouble();
                return reading;
            }
            const QJsonObject object = this->object(value, where);
            allowOnly(object, where,
                {QStringLiteral("start"), QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("periodS")});
            // The order matters, as max and start fall back to the min just read. With "min": 5
            // alone the three are 5 and the reading is constant; periodS defaults to 0, which also
            // means constant.
            reading.min = number(object, QStringLiteral("min"), where, 0);
            reading.max = number(object, QStringLiteral("max"), where, reading.min);
            reading.start = number(object, QStringLiteral("start"), where, reading.min);
            reading.periodSeconds = number(object, QStringLiteral("periodS"), where, 0);
            if (reading.max < reading.min)
                fail(where, QStringLiteral("max is below min"));
            if (reading.periodSeconds < 0)
                fail(where, QStringLiteral("periodS must not be negative"));
            return reading;
        }

        // iBeacon and hex payloads are encoded here once and kept as bytes. A korvane payload
        // keeps its readings instead, because its bytes depend on the time and are made anew for
        // each advertising round.
        SimulatedPayload payload(const QJsonValue& value, const QString& where) const
        {
            const QJsonObject object = this->object(value, where);
            allowOnly(object, where,
                {QStringLiteral("company"), QStringLiteral("korvane"), QStringLiteral("iBeacon"),
                    QStringLiteral("hex")});
            SimulatedPayload payload;
            // Counts the keys present, whatever their values, so that none and several are both
            // refused; the branches below can then rely on exactly one being there.
            const int kinds = int(object.contains(QStringLiteral("korvane")))
                + int(object.contains(QStringLiteral("iBeacon"))) + int(object.contains(QStringLiteral("hex")));
            if (kinds != 1)
                fail(where, QStringLiteral("needs exactly one of \"korvane\", \"iBeacon\" or \"hex\""));
            if (object.contains(QStringLiteral("korvane"))) {
                payload.kind = SimulatedPayload::Kind::Korvane;
                // The company can be overridden, with the usual identifier as default. The limits
                // of 0 and 0xFFFF make the narrowing to 16 bits lossless.
                payload.company
                    = std::uint16_t(integer(object, QStringLiteral("company"), where, kKorvaneCompanyId, 0, 0xFFFF));
                const QString at = where + QStringLiteral(".korvane");
                const QJsonObject fields = this->object(object.value(QStringLiteral("korvane")), at);
                allowOnly(fields, at, kFrameFields);
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    // Fields the scenario leaves out are not stored; payloadBytes() reads them as
                    // 0 unless an override is set.
                    payload.readings.insert(it.key(), reading(it.value(), at + u'.' + it.key()));
                }
            } else if (object.contains(QStringLiteral("iBeacon"))) {
                payload.kind = SimulatedPayload::Kind::IBeacon;
                payload.company
                    = std::uint16_t(integer(object, QStringLiteral("company"), where, kIBeaconCompanyId, 0, 0xFFFF));
                const QString at = where + QStringLiteral(".iBeacon");
                const QJsonObject beacon = this->object(object.value(QStringLiteral("iBeacon")), at);
                allowOnly(beacon, at,
                    {QStringLiteral("uuid"), QStringLiteral("major"), QStringLiteral("minor"),
                        QStringLiteral("measuredPower")});
                const BleUuid proximity = uuid(beacon, QStringLiteral("uuid"), at);
                // The 16 UUID bytes are copied into the frame's input. major and minor are limited
                // to what 16 unsigned bits hold, measuredPower to one signed byte.
                payload.bytes
                    = encodeIBeaconFrame(QByteArray(reinterpret_cast<const char*>(proximity.bytes().data()), 16),
                        integer(beacon, QStringLiteral("major"), at, 0, 0, 65535),
                        integer(beacon, QStringLiteral("minor"), at, 0, 0, 65535),
                        integer(beacon, QStringLiteral("measuredPower"), at, -59, -128, 127));
            } else {
                // Raw bytes suggest no company to default to, so the key is mandatory here and the
                // fallback of 0 in the next statement is never used.
                if (!object.contains(QStringLiteral("company")))
                    fail(where, QStringLiteral("a \"hex\" payload needs its \"company\""));
                payload.company = std::uint16_t(integer(object, QStringLiteral("company"), where, 0, 0, 0xFFFF));
                payload.bytes = hex(text(object, QStringLiteral("hex"), where), where + QStringLiteral(".hex"));
            }
            return payload;
        }

        // A packet without a type, or with an empty one, is an advertisement; an empty object is
        // therefore a valid packet.
        SimulatedPacket packet(const QJsonValue& value, const QString& where) const
        {
            const QJsonObject object = this->object(value, where);
            allowOnly(
                object, where, {QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("manufacturerData")});
            SimulatedPacket packet;
            const QString type = text(object, QStringLiteral("type"), where);
            if (type == u"scanResponse") {
                packet.scanResponse = true;
            } else if (!type.isEmpty() && type != u"advertisement") {
                fail(where + QStringLiteral(".type"), QStringLiteral("must be \"advertisement\" or \"scanResponse\""));
            }
            // Here "name" is a flag, not a text: it says whether this packet carries the name
            // given on the device.
            packet.carriesName = boolean(object, QStringLiteral("name"), where, false);
            const QJsonArray entries = array(object, QStringLiteral("manufacturerData"), where);
            for (int i = 0; i < entries.size(); ++i) {
                packet.manufacturerData.append(
                    payload(entries.at(i), where + QStringLiteral(".manufacturerData[%1]").arg(i)));
            }
            return packet;
        }

        SimulatedServiceConfig service(const QJsonValue& value, const QString& where) const
        {
            const QJsonObject object = this->object(value, where);
            allowOnly(object, where,
                {QStringLiteral("uuid"), QStringLiteral("primary"), QStringLiteral("characteristics"),
                    QStringLiteral("includedServices")});
            SimulatedServiceConfig service;
            service.uuid = uuid(object, QStringLiteral("uuid"), where);
            service.primary = boolean(object, QStringLiteral("primary"), where, true);
            const QJsonArray characteristics = array(object, QStringLiteral("characteristics"), where);
            for (int i = 0; i < characteristics.size(); ++i) {
                const QString at = where + QStringLiteral(".characteristics[%1]").arg(i);
                const QJsonObject entry = this->object(characteristics.at(i), at);
                allowOnly(entry, at,
                    {QStringLiteral("uuid"), QStringLiteral("properties"), QStringLiteral("value"),
                        QStringLiteral("valueHex")});
                SimulatedCharacteristicConfig characteristic;
                characteristic.uuid = uuid(entry, QStringLiteral("uuid"), at);
                for (const QJsonValue& property : array(entry, QStringLiteral("properties"), at)) {
                    // An entry that is not a text turns into an empty name and ends in the
                    // unknown-property error below.
                    const QString name = property.toString();
                    if (name == u"read")
                        characteristic.read = true;
                    else if (name == u"write")
                        characteristic.write = true;
                    else if (name == u"writeWithoutResponse")
                        characteristic.writeWithoutResponse = true;
                    else if (name == u"notify")
                        characteristic.notify = true;
                    else if (name == u"indicate")
                        characteristic.indicate = true;
                    else
                        fail(at + QStringLiteral(".properties"), QStringLiteral("unknown property \"%1\"").arg(name));
                }
                // valueHex wins when both keys are given, and "value" is then not even checked. A
                // plain text is stored as its UTF-8 bytes without a terminator: "1.2" becomes
                // three bytes. With neither key the value is empty.
                if (entry.contains(QStringLiteral("valueHex"))) {
                    characteristic.value
                        = hex(text(entry, QStringLiteral("valueHex"), at), at + QStringLiteral(".valueHex"));
                } else {
                    characteristic.value = text(entry, QStringLiteral("value"), at).toUtf8();
                }
                service.characteristics.append(characteristic);
            }
            // The UUIDs are only parsed, not matched against the device's services. One that names
            // no service of the device is left out when the services are described.
            const QJsonArray included = array(object, QStringLiteral("includedServices"), where);
            for (int i = 0; i < included.size(); ++i) {
                const auto parsed = BleUuid::tryParse(included.at(i).toString());
                if (!parsed)
                    fail(where + QStringLiteral(".includedServices[%1]").arg(i), QStringLiteral("must be a UUID"));
                service.includedServices.append(*parsed);
            }
            return service;
        }

        // Takes the possibly undefined value directly, so a device without a "faults" key keeps
        // the defaults of the struct.
        SimulatedFaults faults(const QJsonValue& value, const QString& where) const
        {
            SimulatedFaults faults;
            if (value.isUndefined())
                return faults;
            const QJsonObject object = this->object(value, where);
            allowOnly(object, where,
                {QStringLiteral("connectFailures"), QStringLiteral("connectsWithoutLink"),
                    QStringLiteral("silentConnects"), QStringLiteral("linkAlreadyUp"),
                    QStringLiteral("responseDelayMs"), QStringLiteral("silentReads"), QStringLiteral("silentWrites"),
                    QStringLiteral("silentNotifications"), QStringLiteral("writeErrors"),
                    QStringLiteral("dropLinkAfterMs"), QStringLiteral("dropLinkAfterWrites")});
            constexpr int kMany = 1'000'000;
            faults.connectFailures = integer(object, QStringLiteral("connectFailures"), where, 0, 0, kMany);
            faults.connectsWithoutLink = integer(object, QStringLiteral("connectsWithoutLink"), where, 0, 0, kMany);
            faults.silentConnects = integer(object, QStringLiteral("silentConnects"), where, 0, 0, kMany);
            faults.linkAlreadyUp = boolean(object, QStringLiteral("linkAlreadyUp"), where, false);
            faults.responseDelayMs = integer(object, QStringLiteral("responseDelayMs"), where, 0, 0, 3'600'000);
            faults.silentReads = boolean(object, QStringLiteral("silentReads"), where, false);
            faults.silentWrites = boolean(object, QStringLiteral("silentWrites"), where, false);
            faults.silentNotifications = boolean(object, QStringLiteral("silentNotifications"), where, false);
            faults.writeErrors = integer(object, QStringLiteral("writeErrors"), where, 0, 0, kMany);
            // Here 0 is a real setting, dropping the link as soon as it is up, so -1 has to stand
            // for no drop; bringLinkUp() tests for 0 or more.
            faults.dropLinkAfterMs = integer(object, QStringLiteral("dropLinkAfterMs"), where, -1, -1, 3'600'000);
            faults.dropLinkAfterWrites = integer(object, QStringLiteral("dropLinkAfterWrites"), where, -1, -1, kMany);
            return faults;
        }

        SimulatedDeviceConfig device(const QJsonValue& value, const QString& where) const
        {
            // Upper case is required so that an address has a single spelling: the duplicate check
            // in fromJson() compares plain text and would take two spellings for two devices.
            static const QRegularExpression address(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
            const QJsonObject object = this->object(value, where);
            allowOnly(object, where,
                {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("comment"),
                    QStringLiteral("advertisingIntervalMs"), QStringLiteral("rssi"), QStringLiteral("rssiDrift"),
                    QStringLiteral("appearAtMs"), QStringLiteral("vanishAtMs"), QStringLiteral("packets"),
                    QStringLiteral("connectable"), QStringLiteral("maxMtu"), QStringLiteral("latency"),
                    QStringLiteral("services"), QStringLiteral("profiles"), QStringLiteral("faults")});
            SimulatedDeviceConfig device;
            device.id = text(object, QStringLiteral("id"), where);
            // An absent id arrives as an empty text and fails the pattern too, which makes the key
            // mandatory.
            if (!address.match(device.id).hasMatch()) {
                fail(where + QStringLiteral(".id"),
                    QStringLiteral("must be an address like \"C4:7F:51:00:00:01\" (upper-case hex)"));
            }
            device.name = text(object, QStringLiteral("name"), where);
            // The floor of 20 ms is the same one setAdvertisingIntervalMs() applies at run time;
            // change them together.
            device.advertisingIntervalMs
                = integer(object, QStringLiteral("advertisingIntervalMs"), where, 1000, 20, 3'600'000);
            device.rssi = integer(object, QStringLiteral("rssi"), where, -65, -127, 20);
            device.rssiDrift = integer(object, QStringLiteral("rssiDrift"), where, 0, 0, 60);
            device.appearAtMs = integer(object, QStringLiteral("appearAtMs"), where, 0, 0, INT32_MAX);
            // Left unset when absent, which means the device never vanishes. A time equal to
            // appearAtMs is refused because isPresentAt() excludes the end, so the device would
            // never be present.
            if (object.contains(QStringLiteral("vanishAtMs"))) {
                device.vanishAtMs = integer(object, QStringLiteral("vanishAtMs"), where, 0, 0, INT32_MAX);
                if (*device.vanishAtMs <= device.appearAtMs)
                    fail(where + QStringLiteral(".vanishAtMs"), QStringLiteral("must come after appearAtMs"));
            }
            device.connectable = boolean(object, QStringLiteral("connectable"), where, true);
            // The lower limit of 23 is needed by SimulatedPeripheral::setMtu(), which clamps
            // between 23 and this value.
            device.maxMtu = integer(object, QStringLiteral("maxMtu"), where, 247, 23, 517);
            if (object.contains(QStringLiteral("latency"))) {
                const QString at = where + QStringLiteral(".latency");
                const QJsonObject latency = this->object(object.value(QStringLiteral("latency")), at);
                allowOnly(latency, at,
                    {QStringLiteral("connectMs"), QStringLiteral("disconnectMs"), QStringLiteral("discoveryMs"),
                        QStringLiteral("gattMs")});
                // The struct's own defaults serve as fallbacks, so an object with only gattMs
                // changes that one delay and leaves the other three alone.
                device.latency.connectMs
                    = integer(latency, QStringLiteral("connectMs"), at, device.latency.connectMs, 0, 600'000);
                device.latency.disconnectMs
                    = integer(latency, QStringLiteral("disconnectMs"), at, device.latency.disconnectMs, 0, 600'000);
                device.latency.discoveryMs
                    = integer(latency, QStringLiteral("discoveryMs"), at, device.latency.discoveryMs, 0, 600'000);
                device.latency.gattMs
                    = integer(latency, QStringLiteral("gattMs"), at, device.latency.gattMs, 0, 600'000);
            }
            const QJsonArray packets = array(object, QStringLiteral("packets"), where);
            for (int i = 0; i < packets.size(); ++i) {
                device.packets.append(packet(packets.at(i), where + QStringLiteral(".packets[%1]").arg(i)));
            }
            // A device without packets gets one plain advertisement, so it still yields a scan
            // result per round. This also guarantees that first() below has an element.
            if (device.packets.isEmpty()) {
                device.packets.append(SimulatedPacket{});
            }
            // If no packet carries the name, the first one is made to, even where it says "name":
            // false. A device that should advertise without a name has to leave out its own
            // "name".
            bool named = false;
            for (const auto& packet : device.packets)
                named = named || packet.carriesName;
            if (!named && !device.name.isEmpty())
                device.packets.first().carriesName = true;

            const QJsonArray services = array(object, QStringLiteral("services"), where);
            for (int i = 0; i < services.size(); ++i) {
                device.services.append(service(services.at(i), where + QStringLiteral(".services[%1]").arg(i)));
            }
            // A profile is either a text, its name, or an object with a "name" and options beside
            // it.
            const QJsonArray profiles = array(object, QStringLiteral("profiles"), where);
            for (int i = 0; i < profiles.size(); ++i) {
                const QString at = where + QStringLiteral(".profiles[%1]").arg(i);
                SimulatedProfileConfig profile;
                if (profiles.at(i).isString()) {
                    profile.name = profiles.at(i).toString();
                } else {
                    // The whole object is passed on, "name" included. Its keys are not checked
                    // against a list, since only the profile's factory knows which options it
                    // takes.
                    profile.options = this->object(profiles.at(i), at);
                    profile.name = text(profile.options, QStringLiteral("name"), at);
                }
                // Only a missing name is an error here. Whether the profile is registered is not
                // known until installProfiles() looks it up, and that warns rather than throws.
                if (profile.name.isEmpty())
                    fail(at, QStringLiteral("needs a profile name"));
                device.profiles.append(profile);
            }
            device.faults = faults(object.value(QStringLiteral("faults")), where + QStringLiteral(".faults"));
            return device;
        }

    private:
        QString m_source;
    };

} // namespace

// Checks run in document order of importance: syntax, top-level keys, radio settings, adapter
// script, then devices. The first failure throws, and the partly filled scenario is discarded with
// it.
SimulatedScenario SimulatedScenario::fromJson(const QByteArray& json, const QString& sourceName)
{
    Reader reader(sourceName);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The document has no usable path at this point, so the parser's offset into the text takes
    // its place in the message.
    if (error.error != QJsonParseError::NoError) {
        reader.fail(QStringLiteral("offset %1").arg(error.offset), error.errorString());
    }
    if (!document.isObject())
        reader.fail(QStringLiteral("top level"), QStringLiteral("must be an object"));
    const QJsonObject root = document.object();
    reader.allowOnly(root, QStringLiteral("top level"),
        {QStringLiteral("timeScale"), QStringLiteral("seed"), QStringLiteral("adapterPoweredOn"),
            QStringLiteral("silentOnUnchangedAdvertisements"), QStringLiteral("adapterScript"),
            QStringLiteral("comment"), QStringLiteral("devices")});
    SimulatedScenario scenario;
    // Real time per scenario time: at 0.1 a scenario second lasts 100 ms. Zero is refused because
    // elapsed real time is divided by the scale to get scenario time.
    scenario.timeScale = reader.number(root, QStringLiteral("timeScale"), QStringLiteral("top level"), 1.0);
    if (scenario.timeScale <= 0.0)
        reader.fail(QStringLiteral("timeScale"), QStringLiteral("must be above 0"));
    // integer() works on int, so the seed ends at INT32_MAX although its field is unsigned.
    scenario.seed
        = std::uint32_t(reader.integer(root, QStringLiteral("seed"), QStringLiteral("top level"), 1, 0, INT32_MAX));
    scenario.adapterPoweredOn
        = reader.boolean(root, QStringLiteral("adapterPoweredOn"), QStringLiteral("top level"), true);
    scenario.silentOnUnchangedAdvertisements
        = reader.boolean(root, QStringLiteral("silentOnUnchangedAdvertisements"), QStringLiteral("top level"), false);
    const QJsonArray script = reader.array(root, QStringLiteral("adapterScript"), QStringLiteral("top level"));
    // Entries keep the order of the file; their times are not compared with each other.
    for (int i = 0; i < script.size(); ++i) {
        const QString where = QStringLiteral("adapterScript[%1]").arg(i);
        const QJsonObject entry = reader.object(script.at(i), where);
        reader.allowOnly(entry, where, {QStringLiteral("atS"), QStringLiteral("poweredOn"), QStringLiteral("comment")});
        // Both keys are required, because the fallbacks further down would otherwise turn an
        // incomplete entry into "on at 0 s".
        if (!entry.contains(QStringLiteral("atS")) || !entry.contains(QStringLiteral("poweredOn"))) {
            reader.fail(where, QStringLiteral("needs \"atS\" and \"poweredOn\""));
        }
        const double atS = reader.number(entry, QStringLiteral("atS"), where, 0.0);
        // Up to 1000000 s, which is 1000000000 ms once converted.
        if (atS < 0.0 || atS > 1e6)
            reader.fail(where + QStringLiteral(".atS"), QStringLiteral("must be from 0 to 1000000"));
        // Seconds become whole milliseconds, 2.5 giving 2500. Rounding matters because a product
        // that lands just below a whole number would lose a millisecond if it were cut.
        scenario.adapterScript.append({std::int64_t(std::llround(atS * 1000.0)),
            reader.boolean(entry, QStringLiteral("poweredOn"), where, true)});
    }
    const QJsonArray devices = reader.array(root, QStringLiteral("devices"), QStringLiteral("top level"));
    QSet<QString> ids;
    for (int i = 0; i < devices.size(); ++i) {
        const QString where = QStringLiteral("devices[%1]").arg(i);
        SimulatedDeviceConfig device = reader.device(devices.at(i), where);
        // The radio keeps its devices in a hash by identifier, so two with the same one could not
        // exist side by side. The device is read in full first, so an error inside it is reported
        // before the duplicate.
        if (ids.contains(device.id))
            reader.fail(where + QStringLiteral(".id"), QStringLiteral("\"%1\" is used twice").arg(device.id));
        // Has to come before the move below, after which device.id can no longer be relied on.
        ids.insert(device.id);
        scenario.devices.append(std::move(device));
    }
    return scenario;
}

// The path doubles as the source name in error messages. A file that cannot be opened throws the
// same ScenarioError as bad content, so callers have one type to catch.
SimulatedScenario SimulatedScenario::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ScenarioError(("cannot read the scenario " + path + ": " + file.errorString()).toStdString());
    }
    return fromJson(file.readAll(), path);
}

} // namespace korvane
