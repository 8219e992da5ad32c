/*
 * Checks how hardware definitions are read from JSON, how one is chosen for a device, and how it
 * decides which sensor readings remain. JSON text becomes HWDefinition records, the matcher walks
 * them in order by address pattern, hardware number and name, and two clearing passes then run one
 * after the other over a filled SensorData. Tests that look at console warnings create a
 * MessageCapture before parsing and read the messages through one shared reference.
 */
#include "app/features/device/data/hw_definitions/hw_definitions.h"
#include "app/features/device/data/hw_definitions/local_hw_definitions_data_source.h"
#include "tests/support/message_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QtGlobal>

using namespace korvane;

namespace {

using test::MessageCapture;
// Bound at start-up, before a test has captured anything, so the tests depend on it being a live
// reference that shows messages captured later.
const QStringList& capturedWarnings = MessageCapture::messages();

// Filled widely so that a reading removed by a clearing pass shows up as a difference when whole
// records are compared.
SensorData allReadings()
{
    SensorData d;
    d.lifetime = std::chrono::seconds(10);
    d.mac = "AA:BB:CC:DD:EE:FF";
    d.temp = 21.5;
    d.lux = 300;
    d.hall = 7;
    d.humidity = 45.5;
    d.co2 = 400;
    d.accelerationX = 0.1;
    d.accelerationY = 0.2;
    d.accelerationZ = 0.3;
    d.collision = true;
    d.input0 = true;
    d.input1 = false;
    d.hw = 1;
    d.sw = 2;
    d.power = 3.0;
    d.rssi = -60;
    d.alarm1 = true;
    d.alarm2 = false;
    d.minor = 1;
    d.major = 2;
    d.uuid = "uuid";
    d.accuracy = -59;
    return d;
}

// Text that is not a JSON object becomes an empty object here instead of an error, so a typo in a
// test's JSON shows up only as missing fields.
HWDefinition definitionFrom(const char* json) { return HWDefinition::fromJson(QJsonDocument::fromJson(json).object()); }

} // namespace

TEST(HwDefinitions, ParsesTheArrayInOrderAndSkipsMalformedElementsWithAConsoleLine)
{
    MessageCapture capture;
    // Of the eight elements, only the first and the last are well formed. The six between them
    // have a wrong type at some depth, from a bare number down to a string for isVisible, and each
    // costs only itself; an unknown key does not make an element malformed.
    const auto definitions = hwDefenitionsFromString(R"([
        {"type": "sensor", "deviceName": "A", "hwList": [1, 2.9], "sensors": {"temperature": {"isVisible": true}, "CO2": {}}},
        {"type": 5},
        {"hwList": ["1"]},
        {"sensors": []},
        {"sensors": {"lux": 1}},
        {"sensors": {"lux": {"isVisible": "yes"}}},
        42,
        {"type": "host", "bluetoothName": "KORVANE HOST", "unknownKey": 1}
    ])");
    ASSERT_EQ(definitions.size(), 2);
    EXPECT_EQ(definitions[0].deviceName, "A");
    // A fractional hardware number loses its fraction, so 2.9 is stored as 2.
    EXPECT_EQ(definitions[0].hwList, QList<int>({1, 2}));
    ASSERT_TRUE(definitions[0].sensors && definitions[0].sensors->co2);
    // An empty group object is kept as a group without a visibility value, which is different from
    // the group being absent.
    EXPECT_FALSE(definitions[0].sensors->co2->isVisible.has_value());
    EXPECT_EQ(definitions[1].type, "host");
    // One message for each skipped element, in array order: index 0 belongs to {"type":5} and
    // index 5 to the bare 42.
    ASSERT_EQ(capturedWarnings.size(), 6);
    EXPECT_EQ(capturedWarnings[0], "Incorrect device defenition: \n{\"type\":5}");
    EXPECT_EQ(capturedWarnings[5], "Incorrect device defenition: \n42");
}

TEST(HwDefinitions, RejectsTextThatIsNotAJsonArray)
{
    EXPECT_TRUE(hwDefenitionsFromString("[]").isEmpty());
    // A malformed element is only skipped, but a broken outer level throws: empty text, an object,
    // a cut-off array and a lone string give no list at all, while "[]" is a valid empty one.
    for (const char* text : {"", "{}", "[1,", "\"x\""}) {
        EXPECT_THROW(hwDefenitionsFromString(text), HwDefinitionsFormatError) << text;
    }
}

TEST(HwDefinitions, RecordsRoundTripThroughJsonWithValueEquality)
{
    const auto definition = definitionFrom(
        R"({"type":"sensor","deviceName":"A","macPattern":"^AA","hwList":[3],"bluetoothName":"N","sensors":{"hall":{"isVisible":false}}})");
    const auto again = HWDefinition::fromJson(definition.toJson());
    EXPECT_EQ(definition, again);
    // Equal records must hash equally, or they could not be found again as keys in a hash
    // container.
    EXPECT_EQ(qHash(definition), qHash(again));
    EXPECT_NE(definition, definitionFrom(R"({"type":"sensor","deviceName":"A","macPattern":"^AA","hwList":[3,4]})"));
    // Only the beginning of the text is compared, so fields printed after hwList may change
    // without failing here.
    EXPECT_TRUE(
        definition.toString().startsWith("HWDefinition(type: sensor, deviceName: A, macPattern: ^AA, hwList: [3]"));
}

TEST(HwDefinitions, TheShippedAssetLoadsWithoutMalformedEntries)
{
    MessageCapture capture;
    const auto definitions = test::runTask(LocalHWDefenitionsDataSource().load());
    EXPECT_GE(definitions.size(), 5);
    EXPECT_TRUE(capturedWarnings.isEmpty()) << capturedWarnings.join('\n').toStdString();
    for (const auto& definition : definitions) {
        // Parsing keeps a definition whose pattern is invalid, so the patterns in the asset need
        // this check of their own; otherwise a bad one would first show up as an exception while
        // matching a device.
        if (definition.macPattern) {
            EXPECT_TRUE(definition.macPattern->isValid()) << definition.macPattern->pattern().toStdString();
        }
    }
    EXPECT_THROW(test::runTask(LocalHWDefenitionsDataSource(":/assets/missing.json").load()), HwDefinitionsFormatError);
}

TEST(HwDefinitionMatching, FirstMatchingDefinitionWinsWhicheverRuleMatched)
{
    // Either rule is enough within a definition, and position decides between definitions.
    // Hardware 4 is in both "by hw" and "late hw", and the earlier one is returned.
    const auto definitions = hwDefenitionsFromString(R"([
        {"deviceName": "by mac", "macPattern": "^C8:FD:19:"},
        {"deviceName": "by hw", "hwList": [3, 4], "macPattern": "^00:"},
        {"deviceName": "empty name", "bluetoothName": ""},
        {"deviceName": "by name", "bluetoothName": "KORVANE HOST"},
        {"deviceName": "late hw", "hwList": [4]}
    ])");
    struct Case {
        const char* remoteId;
        const char* platformName;
        std::optional<std::int64_t> hw;
        std::optional<QString> expected;
    } cases[] = {
        {"C8:FD:19:00:00:01", "", std::nullopt, "by mac"},
        {"C8:FD:19:00:00:01", "KORVANE HOST", 4, "by mac"}, // earlier definition wins
        {"11:C8:FD:19:00:01", "", std::nullopt, std::nullopt}, // search, but the pattern is anchored
        {"c8:fd:19:00:00:01", "", std::nullopt, std::nullopt}, // case-sensitive
        {"AA:00:00:00:00:01", "", 4, "by hw"}, // hw matches although the pattern does not
        {"AA:00:00:00:00:01", "KORVANE HOST", 9, "by name"},
        {"AA:00:00:00:00:01", "korvane host", 9, std::nullopt}, // names compare exactly
        {"AA:00:00:00:00:01", "", std::nullopt, std::nullopt}, // an empty name never matches
        {"AA:00:00:00:00:01", "", 256, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remoteId) + " / " + c.platformName);
        const auto found = findMatchingHwDefinition(definitions, c.remoteId, c.platformName, c.hw);
        // A miss becomes an empty optional, so finding nothing and finding the wrong definition
        // are compared in the same way.
        EXPECT_EQ(found ? found->deviceName : std::nullopt, c.expected);
    }
}

TEST(HwDefinitionMatching, InvalidPatternThrowsForEveryDeviceThatReachesIt)
{
    const auto definitions = hwDefenitionsFromString(R"([
        {"deviceName": "first", "hwList": [1]},
        {"deviceName": "broken", "macPattern": "([", "hwList": [2]},
        {"deviceName": "after", "hwList": [3]}
    ])");
    ASSERT_EQ(definitions.size(), 3);
    EXPECT_FALSE(definitions[1].macPattern->isValid());
    EXPECT_EQ(findMatchingHwDefinition(definitions, "AA", "", 1)->deviceName, "first");
    // Hardware 2 is listed in the broken definition itself and still throws, so the pattern is
    // tried before the hardware number. Hardware 3 throws before "after" is reached, and a device
    // without a number throws as well; only hardware 1, matched one definition earlier, gets
    // through.
    for (const std::optional<std::int64_t> hw :
        {std::optional<std::int64_t>(2), std::optional<std::int64_t>(3), std::optional<std::int64_t>()}) {
        EXPECT_THROW(findMatchingHwDefinition(definitions, "AA", "", hw), MacPatternError);
    }
}

// Patterns that cost without bound are refused when compiled (an overlong repetition count, an
// overlong back-reference number, groups nested deeper than the engine allows) or end a search
// without a match (catastrophic backtracking); ordinary patterns stay valid and match.
TEST(HwDefinitionMatching, CostlyPatternsAreRefusedOrBoundedNotRunAway)
{
    // Six pairs of upper-case hex digits, so the two ordinary patterns match. It holds no X, so
    // the backtracking pattern can never succeed and its search has to end with no match.
    const QString address = QStringLiteral("D4:3A:2C:10:00:01");
    const struct {
        QString pattern;
        bool valid;
        bool matches;
    } cases[] = {
        {QStringLiteral("^(?:[0-9A-F]{2}:){5}[0-9A-F]{2}$"), true, true},
        {QStringLiteral("^[0-9A-F]{1,3}:"), true, true},
        {QStringLiteral("[0-9A-F]{33333333333333333333}"), false, false},
        {QStringLiteral("[0-9A-F]{2,33333333333333333333}"), false, false},
        {QStringLiteral("(D4)\\g{99999999999999999999}"), false, false},
        {QStringLiteral("(").repeated(20000) + QStringLiteral("D4") + QStringLiteral(")").repeated(20000), false, false},
        {QStringLiteral("(.*)*(.*)*(.*)*(.*)*(.*)*(.*)*(.*)*X"), true, false},
    };
    for (const auto& c : cases) {
        // The nested pattern is 40,002 characters long, so only its beginning goes into the
        // failure message.
        SCOPED_TRACE(c.pattern.left(40).toStdString());
        const MacPattern pattern(c.pattern);
        EXPECT_EQ(pattern.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(pattern.search(address), c.matches);
        } else {
            // A refused pattern throws on search instead of reporting no match, so a bad
            // definition is not mistaken for one that simply does not fit the device.
            EXPECT_THROW(pattern.search(address), MacPatternError);
        }
    }
}

TEST(HwDefinitionClearing, KeepsOnlyGroupsListedAsVisible)
{
    const SensorData all = allReadings();
    const auto clear = [&](const char* json) {
        const auto definition = definitionFrom(json);
        // The order matters for the reader: the inner pass drops readings whose group is not
        // listed, and the outer one then drops groups that are listed but not visible.
        return nullifyHiddenSensorDataFields(nullifySensorDataFields(all, definition), definition);
    };

    SensorData onlyTemperature;
    // Address, signal and uuid survive whatever the definition lists, so they form the base of
    // each expected record below that has a "sensors" object.
    onlyTemperature.mac = all.mac;
    onlyTemperature.rssi = all.rssi;
    onlyTemperature.uuid = all.uuid;
    onlyTemperature.temp = all.temp;
    EXPECT_EQ(clear(R"({"sensors": {"temperature": {"isVisible": true}}})"), onlyTemperature);

    // A group without isVisible, a group set to false and an empty "sensors" object all end the
    // same way: only an explicit true keeps a reading.
    onlyTemperature.temp.reset();
    EXPECT_EQ(clear(R"({"sensors": {"temperature": {}}})"), onlyTemperature);
    EXPECT_EQ(clear(R"({"sensors": {"temperature": {"isVisible": false}}})"), onlyTemperature);
    EXPECT_EQ(clear(R"({"sensors": {}})"), onlyTemperature);

    // without "sensors" every reading survives, overlapping status flags included
    EXPECT_EQ(clear(R"({"type": "sensor"})"), all);

    // The temperature was reset above, so this starts from the three surviving fields. One group
    // can cover several readings: collision also brings both inputs, threeDOrientation the three
    // axes, and iBeacon minor, major and accuracy.
    SensorData grouped = onlyTemperature;
    grouped.collision = all.collision;
    grouped.input0 = all.input0;
    grouped.input1 = all.input1;
    grouped.accelerationX = all.accelerationX;
    grouped.accelerationY = all.accelerationY;
    grouped.accelerationZ = all.accelerationZ;
    grouped.minor = all.minor;
    grouped.major = all.major;
    grouped.accuracy = all.accuracy;
    EXPECT_EQ(clear(R"({"sensors": {"collision": {"isVisible": true}, "threeDOrientation": {"isVisible": true},
                                    "iBeacon": {"isVisible": true}}})"),
        grouped);
}

TEST(HwDefinitionClearing, FirstPassLeavesAlarmsAndIBeaconAlone)
{
    const auto definition = definitionFrom(R"({"sensors": {"hall": {"isVisible": false}}})");
    const SensorData once = nullifySensorDataFields(allReadings(), definition);
    // Hall is listed, though as hidden, so it passes this stage and is left for the second one.
    // Temperature and CO2 are not listed and are already gone.
    EXPECT_EQ(once.hall, allReadings().hall);
    EXPECT_EQ(once.alarm1, allReadings().alarm1);
    EXPECT_EQ(once.major, allReadings().major);
    EXPECT_FALSE(once.temp.has_value());
    EXPECT_FALSE(once.co2.has_value());
}
