/*
 * Checks the way from a Bluetooth scan result to a Device and from SensorData to JSON and back. A
 * DeviceMapper is built from hardware definitions in JSON; toEntity() finds the definition that
 * fits a scan result, takes kind and name from it, decodes the advertised frames and clears the
 * readings the definition hides. The later tests cover device equality and hashing, how strictly
 * each JSON type is read, and the exact text that is written. Scan results and payloads come from
 * the shared test support.
 */
#include "app/features/device/data/mapper/device_mapper.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace korvane;
using korvane::test::iBeaconPayload;
using korvane::test::makerPayload;
using korvane::test::scanResult;

namespace {

DeviceMapper mapperFor(const char* json) { return DeviceMapper(hwDefenitionsFromString(json)); }

// The host is found by its Bluetooth name and the others by the hardware number in hwList. Thermo
// shows only the temperature, while Everything has no "sensors" entry and therefore hides nothing.
// The last two cover a type the mapper doesn't know and a definition without a name.
const char* kDefinitions = R"([
    {"type": "host", "deviceName": "Gateway", "bluetoothName": "KORVANE HOST"},
    {"type": "sensor", "deviceName": "Thermo", "hwList": [1], "sensors": {"temperature": {"isVisible": true}}},
    {"type": "sensor", "deviceName": "Everything", "hwList": [2]},
    {"type": "gizmo", "deviceName": "Odd", "hwList": [3]},
    {"type": "sensor", "hwList": [4]}
])";

} // namespace

TEST(DeviceMapper, ChoosesTheKindFromTheDefinitionType)
{
    const DeviceMapper mapper = mapperFor(kDefinitions);
    // The argument of makerPayload is the hardware number the frame carries. 99 is in no hwList,
    // so that device stays unknown and nameless, while 3 is unknown but still gets the name from
    // its definition.
    struct Case {
        const char* name;
        BleScanResult result;
        DeviceKind kind;
        std::optional<QString> deviceName;
    } cases[] = {
        {"host by name", scanResult("01:00:00:00:00:01", -50, {}, "KORVANE HOST"), DeviceKind::Host, "Gateway"},
        {"sensor by hw", scanResult("01:00:00:00:00:02", -50, {{0xFFFF, makerPayload(1)}}), DeviceKind::Telemetry,
            "Thermo"},
        {"other type", scanResult("01:00:00:00:00:03", -50, {{0xFFFF, makerPayload(3)}}), DeviceKind::Unknown, "Odd"},
        {"no definition", scanResult("01:00:00:00:00:04", -50, {{0xFFFF, makerPayload(99)}}), DeviceKind::Unknown,
            std::nullopt},
        {"definition without name", scanResult("01:00:00:00:00:05", -50, {{0xFFFF, makerPayload(4)}}),
            DeviceKind::Telemetry, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Device device = mapper.toEntity(c.result);
        EXPECT_EQ(device.kind(), c.kind);
        // The key is the remote id exactly as scanned, and the time stamp is passed on unchanged.
        EXPECT_EQ(device.key().str, c.result.peripheral.remoteId);
        EXPECT_EQ(device.metrics().deviceName, c.deviceName);
        EXPECT_EQ(device.metrics().timeStampMicros, c.result.timeStampMicros);
    }
}

TEST(DeviceMapper, ResultWithoutDataOrDefinitionCarriesOnlyMacAndRssi)
{
    const Device device = mapperFor(kDefinitions).toEntity(scanResult("AA:BB:CC:DD:EE:FF", -77));
    EXPECT_TRUE(device.isUnknown());
    // Comparing the whole SensorData shows that every other reading stays absent and is not filled
    // with zero.
    SensorData expected;
    expected.mac = "AA:BB:CC:DD:EE:FF";
    expected.rssi = -77;
    EXPECT_EQ(device.metrics().sensorData, expected);
    EXPECT_EQ(device.metrics().deviceName, std::nullopt);
}

TEST(DeviceMapper, ClearsWhatTheDefinitionHidesAndMergesBothFrames)
{
    const DeviceMapper mapper = mapperFor(kDefinitions);
    // One scan result can carry both frames, the maker's under 0xFFFF and the iBeacon under
    // 0x004C, and the readings of both go into one SensorData.
    const QMap<std::uint16_t, QByteArray> both{{0xFFFF, makerPayload(1)}, {0x004C, iBeaconPayload()}};

    const SensorData visible = mapper.toEntity(scanResult("01:00:00:00:00:02", -40, both)).metrics().sensorData;
    // All that is left under Thermo: its visible temperature, the address, the signal and the
    // uuid. Hiding the iBeacon group clears major, minor and accuracy but keeps the uuid, and even
    // the hardware number that chose the definition is gone.
    SensorData expected;
    expected.mac = "01:00:00:00:00:02";
    expected.rssi = -40;
    expected.temp = 21.5;
    expected.uuid = "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    EXPECT_EQ(visible, expected);

    // a definition without "sensors" keeps maker and iBeacon readings together
    auto everything = both;
    // Only the maker frame is replaced, so that hardware number 2 selects the definition that
    // hides nothing.
    everything[0xFFFF] = makerPayload(2);
    const SensorData all = mapper.toEntity(scanResult("01:00:00:00:00:03", -40, everything)).metrics().sensorData;
    EXPECT_EQ(all.hw, 2);
    EXPECT_EQ(all.co2, 400);
    EXPECT_EQ(all.alarm1, true);
    EXPECT_EQ(all.major, 1);
    EXPECT_EQ(all.accuracy, -59.0);
    EXPECT_EQ(all.lifetime, std::chrono::seconds(86'400));
}

TEST(DeviceMapper, InvalidPatternMakesMappingThrow)
{
    // The pattern has unclosed brackets. Building the mapper must still succeed, since it happens
    // outside EXPECT_THROW; the error comes with the first result that is mapped.
    const DeviceMapper mapper = mapperFor(R"([{"type": "sensor", "deviceName": "X", "macPattern": "(("}])");
    EXPECT_THROW(mapper.toEntity(scanResult("AA", -1)), MacPatternError);
}

TEST(DeviceEquality, KindAndKeyDecideMetricsDoNot)
{
    Metrics first;
    first.sensorData.temp = 1.0;
    Metrics second;
    second.sensorData.temp = 2.0;
    const DeviceKey key{"AA:BB"};
    EXPECT_EQ(TelemetryDevice(key, first), TelemetryDevice(key, second));
    // Equal devices need equal hashes, or a hash container would store the same device twice. The
    // hash must therefore leave out the metrics just as the comparison does.
    EXPECT_EQ(qHash(Device(TelemetryDevice(key, first))), qHash(Device(TelemetryDevice(key, second))));
    // Wrapped in Device so that two kinds can be compared. The same key with another kind is
    // another device, and keys that differ only in case are different too.
    EXPECT_NE(Device(HostDevice(key, first)), Device(TelemetryDevice(key, first)));
    EXPECT_NE(TelemetryDevice(key, first), TelemetryDevice(DeviceKey{"aa:bb"}, first));
    EXPECT_EQ(DeviceKey::fromJson(key.toJson()), key);
}

TEST(SensorDataJson, ReadsEachKindOfValue)
{
    // In the checks, "== false" asks for a reading that is present and false, while "!d.input1" on
    // the optional asks for one that is absent.
    struct Case {
        const char* json;
        std::function<bool(const SensorData&)> check;
    } cases[] = {
        {R"({"input0": 1, "input1": 0})", [](const SensorData& d) { return d.input0 == true && d.input1 == false; }},
        {R"({"input0": 2, "input1": "1"})", [](const SensorData& d) { return d.input0 == false && !d.input1; }},
        {R"({"input0": 1.5, "input1": null})", [](const SensorData& d) { return !d.input0 && !d.input1; }},
        {R"({"input0": true})", [](const SensorData& d) { return d.input0 == true; }},
        {R"({"lifetime": 1500.9, "lux": -3.7, "co2": 400})",
            [](const SensorData& d) {
                // Fractions are cut off towards zero: 1500.9 becomes 1500 and -3.7 becomes -3,
                // where rounding down would give -4.
                return d.lifetime == std::chrono::microseconds(1500) && d.lux == -3 && d.co2 == 400;
            }},
        {R"({"temp": 21, "accuracy": -59})", [](const SensorData& d) { return d.temp == 21.0 && d.accuracy == -59.0; }},
        {R"({"collision": null, "alarm1": false, "mac": null})",
            [](const SensorData& d) { return !d.collision && d.alarm1 == false && !d.mac; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_TRUE(c.check(SensorData::fromJson(QJsonDocument::fromJson(c.json).object())));
    }
}

TEST(SensorDataJson, WrongTypesAreErrors)
{
    // The other fields are strict. A collision of 1 is an error although an input of 1 is
    // accepted, and 1e300 is a number but fits no integer.
    for (const char* json : {R"({"collision": 1})", R"({"alarm2": "true"})", R"({"temp": "21"})", R"({"mac": 5})",
             R"({"lifetime": true})", R"({"hw": [1]})", R"({"rssi": 1e300})"}) {
        EXPECT_THROW(SensorData::fromJson(QJsonDocument::fromJson(json).object()), JsonTypeError) << json;
    }
}

TEST(SensorDataJson, WritesAllKeysInOrderAndRoundTrips)
{
    // This definition has no "sensors" entry, so both frames stay complete and the round trip
    // covers many fields.
    const Device device
        = mapperFor(R"([{"type": "sensor", "deviceName": "E", "hwList": [1]}])")
              .toEntity(scanResult("AA:BB", -60, {{0xFFFF, makerPayload(1)}, {0x004C, iBeaconPayload()}}));
    const SensorData& data = device.metrics().sensorData;
    EXPECT_EQ(SensorData::fromJson(data.toJson()), data);
    EXPECT_EQ(qHash(SensorData::fromJson(data.toJson())), qHash(data));

    const QString text = SensorData{}.toJsonText();
    // Every key is written, with null for an absent reading. The order is checked on the text
    // because a QJsonObject sorts its keys by name and could not show it.
    EXPECT_EQ(text,
        "{\"lifetime\":null,\"mac\":null,\"temp\":null,\"lux\":null,\"hall\":null,\"humidity\":null,\"co2\":null,"
        "\"accelerationX\":null,\"accelerationY\":null,\"accelerationZ\":null,\"collision\":null,\"input0\":null,"
        "\"input1\":null,\"hw\":null,\"sw\":null,\"power\":null,\"rssi\":null,\"alarm1\":null,\"alarm2\":null,"
        "\"minor\":null,\"major\":null,\"uuid\":null,\"accuracy\":null}");
    // Lifetime is written in microseconds here: 86400 s becomes 86400000000.
    EXPECT_TRUE(data.toJsonText().startsWith("{\"lifetime\":86400000000,\"mac\":\"AA:BB\",\"temp\":21.5,"));
    EXPECT_TRUE(data.toString().startsWith("SensorData(lifetime: 86400000000, mac: AA:BB, temp: 21.5"));
    // toJsonText and toJson have to agree on content, so the parsed text must equal the object.
    EXPECT_EQ(QJsonDocument::fromJson(data.toJsonText().toUtf8()).object(), data.toJson());
}
