/*
 * Checks the texts and colours that the home page's device card gives to readings, by calling
 * plain functions without loading any interface. The first tests walk through tables whose inputs
 * lie on both sides of a limit. The sensor tests fill a SensorData, let buildSensorGroups() turn
 * it into titled groups of rows, and flatten these with rowsOf() into strings, so that one
 * comparison covers order, labels, values and colour roles.
 */
#include "app/pages/home/device_card_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvane {
namespace {

    using namespace std::chrono_literals;

    // The limits differ in the side they include. Signal strength is already yellow at -70 and
    // already red at -90, whereas temperature is still orange at both 0.0 and 30.0, and the
    // battery still yellow at both 3.2 and 3.4.
    TEST(ReadingColours, FollowTheThresholds)
    {
        struct Case {
            const char* reading;
            double value;
            ReadingColor expected;
        };
        // NaN compares false with everything, so it is neither below 0 nor above 30 and gets the
        // middle colour, orange.
        const Case cases[] = {
            {"rssi", -69, ReadingColor::Green},
            {"rssi", -70, ReadingColor::Yellow},
            {"rssi", -89, ReadingColor::Yellow},
            {"rssi", -90, ReadingColor::Red},
            {"rssi", 0, ReadingColor::Green},
            {"temp", -0.1, ReadingColor::Blue},
            {"temp", 0.0, ReadingColor::Orange},
            {"temp", 30.0, ReadingColor::Orange},
            {"temp", 30.1, ReadingColor::Red},
            {"temp", std::nan(""), ReadingColor::Orange},
            {"battery", 3.19, ReadingColor::Red},
            {"battery", 3.2, ReadingColor::Yellow},
            {"battery", 3.4, ReadingColor::Yellow},
            {"battery", 3.41, ReadingColor::Green},
        };
        for (const Case& c : cases) {
            const std::string reading = c.reading;
            // Signal strength is a whole number, so the cast loses nothing for these rows. A name
            // other than "rssi" or "temp" is treated as a battery value.
            const ReadingColor got = reading == "rssi" ? rssiColor(std::int64_t(c.value))
                : reading == "temp"                    ? temperatureColor(c.value)
                                                       : batteryColor(c.value);
            EXPECT_EQ(got, c.expected) << c.reading << " " << c.value;
        }
    }

    TEST(FormatTimeSince, SecondsBelowTwoMinutesThenMinutes)
    {
        const std::int64_t stamp = 1'700'000'000'000'000;
        struct Case {
            std::int64_t elapsedMicros;
            const char* expected;
        };
        // Values are cut and not rounded: 119.9 s gives "119s", and 75 and a half minutes give
        // "75min". The unit changes at exactly 120 s.
        const Case cases[] = {
            {0, "0s"}, {59'000'000, "59s"}, {119'900'000, "119s"}, {120'000'000, "2min"},
            {75 * 60'000'000LL + 30'000'000, "75min"}, {-5'000'000, "0s"}, // stamped ahead of the clock
        };
        for (const Case& c : cases) {
            EXPECT_EQ(formatTimeSince(stamp, stamp + c.elapsedMicros).toStdString(), c.expected) << c.elapsedMicros;
        }
    }

    TEST(FormatDuration, DaysHoursAndMinutesWithPlurals)
    {
        struct Case {
            std::chrono::microseconds duration;
            const char* expected;
        };
        // At most two units are shown, so 48 h 30 min loses its minutes and becomes "2 days, 0
        // hr". The smaller unit stays even at zero, and zero takes the singular form.
        const Case cases[] = {
            {0s, "0 min"},
            {59s, "0 min"},
            {1min, "1 min"},
            {45min, "45 mins"},
            {59min, "59 mins"},
            {60min, "1 hr, 0 min"},
            {2h + 1min, "2 hrs, 1 min"},
            {25h, "1 day, 1 hr"},
            {27h, "1 day, 3 hrs"},
            {48h + 30min, "2 days, 0 hr"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(formatDuration(c.duration).toStdString(), c.expected) << c.duration.count();
        }
    }

    // label -> value of every row, in order, group titles included as "# title"
    std::vector<std::string> rowsOf(const SensorData& data, bool russian = false)
    {
        std::vector<std::string> out;
        for (const SensorGroup& group : buildSensorGroups(data, russian)) {
            out.push_back("# " + group.title.toStdString());
            for (const SensorRow& row : group.rows) {
                // A colour role is added in brackets only when the row has one, as in "Input 1=1
                // [error]", so an unexpected colour fails the comparison too.
                out.push_back(row.label.toStdString() + "=" + row.value.toStdString()
                    + (row.valueColorRole.isEmpty() ? "" : " [" + row.valueColorRole.toStdString() + "]"));
            }
        }
        return out;
    }

    TEST(SensorGroups, RowsTextsAndColoursOfTheTable)
    {
        // Every field read by the table is set, including collision, which adds no row of its own
        // beside input 1.
        SensorData all;
        all.temp = 21.55;
        all.hall = 3;
        all.humidity = 40.04;
        all.co2 = 800;
        all.lux = 120;
        all.lifetime = 26h;
        all.power = 3.3;
        all.accelerationX = 0.1;
        all.accelerationY = -1;
        all.accelerationZ = 0.987;
        all.input0 = false;
        all.input1 = true;
        all.collision = false;
        all.alarm1 = true;
        all.alarm2 = false;
        all.uuid = QStringLiteral("E2C56DB5-DFFB-48D2-B060-D0F5A71096E0");
        all.minor = 2;
        all.major = 1;
        all.accuracy = 1.5;
        const std::vector<std::string> expected{"# Physical sensors", "Temperature=21.6°C", "Hall Sensor=3",
            "Humidity=40.0%", "CO2=800 ppm", "Light Intensity=120 lux", "# System sensors", "Lifetime=1 day, 2 hrs",
            "Battery=3.3 V", "Acceleration=X: 0.10, Y: -1.00, Z: 0.99", "Input 0=0", "Input 1=1 [error]",
            "Alarms=Alarm 1 active [warning]", "# IBeacon data", "UUID=E2C56DB5-DFFB-48D2-B060-D0F5A71096E0", "Minor=2",
            "Major=1", "Distance=1.50 m"};
        EXPECT_EQ(rowsOf(all), expected);
        // The group title counts as an entry: index 0 is the title, 1 to 4 are temperature, hall,
        // humidity and CO2, and 5 is the light row.
        EXPECT_EQ(rowsOf(all, true)[5], "Интенсивность освещения=120 люкс");
    }

    // Some rows need all their fields: one alarm without the other, or two axes out of three,
    // produce nothing. A collision flag alone does appear, as input 1.
    TEST(SensorGroups, EdgeCases)
    {
        struct Case {
            const char* name;
            SensorData data;
            std::vector<std::string> expected;
        };
        SensorData collisionOnly;
        collisionOnly.collision = true;
        SensorData oneAlarm;
        oneAlarm.alarm1 = true;
        SensorData bothAlarms;
        bothAlarms.alarm1 = true;
        bothAlarms.alarm2 = true;
        SensorData noAlarm;
        noAlarm.alarm1 = false;
        noAlarm.alarm2 = false;
        SensorData twoAxes;
        twoAxes.accelerationX = 1;
        twoAxes.accelerationY = 1;
        SensorData quietInput;
        quietInput.input1 = false;
        quietInput.collision = true; // input 1 wins over the collision flag
        // A group without rows is left out together with its title, so the expected list is then
        // empty.
        const Case cases[] = {
            {"nothing", SensorData{}, {}},
            {"collision only", collisionOnly, {"# System sensors", "Input 1=1 [error]"}},
            {"alarm 2 absent", oneAlarm, {}},
            {"both alarms", bothAlarms, {"# System sensors", "Alarms=Both alarms active [warning]"}},
            {"no alarm", noAlarm, {"# System sensors", "Alarms=No alarms"}},
            {"two axes", twoAxes, {}},
            {"input 1 over collision", quietInput, {"# System sensors", "Input 1=0"}},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(rowsOf(c.data), c.expected) << c.name;
        }
    }

} // namespace
} // namespace korvane
