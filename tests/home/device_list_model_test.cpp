/*
 * Feeds whole device lists to the home page's list model one after another and checks what a new
 * list raises, what the rows then hold, and how expansion, local names and search carry over. The
 * helpers turn a string of keys into devices and the model's rows back into such a string, so
 * orders compare as plain text. Signal spies are attached after the first list, so they see the
 * second step alone. Four of the tests also run the model under Qt's model tester, which has to
 * exist before the first list to check its insertion too.
 */
#include "app/pages/home/device_card_format.h"
#include "app/pages/home/device_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane {
namespace {

    // The key doubles as the MAC. Readings not set here stay at their defaults, so two devices
    // made with the same arguments are equal in content.
    Device sensor(const QString& key, double temp = 20, std::int64_t stamp = 1)
    {
        SensorData data;
        data.mac = key;
        data.temp = temp;
        return TelemetryDevice(DeviceKey{key}, Metrics{data, QStringLiteral("Sensor"), stamp});
    }

    // "A B" gives two devices in that order. Empty parts are skipped so that "" gives an empty
    // list and not one device with an empty key. The temperature is the same for all, so two lists
    // of the same keys differ in their stamps at most.
    QList<Device> sensors(const QString& keys, std::int64_t stamp = 1)
    {
        QList<Device> list;
        for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            list.append(sensor(key, 20, stamp));
        }
        return list;
    }

    // Reads through data() as a view would, in row order; an empty model gives an empty string,
    // which matches the "" of the cases.
    QString keysOf(const DeviceListModel& model)
    {
        QStringList keys;
        for (int i = 0; i < model.rowCount(); ++i) {
            keys << model.data(model.index(i), DeviceListModel::KeyRole).toString();
        }
        return keys.join(QLatin1Char(' '));
    }

    // A list is applied as a difference to the one before it, not as a reset: rows whose key stays
    // are kept, and the counts show how much was touched.
    TEST(DeviceListModel, SnapshotsTouchOnlyWhatChanged)
    {
        struct Case {
            const char* name;
            QString before;
            QString after;
            // A row can count twice: from "A B C" to "C A B" one move brings C to the front, and
            // all three kept rows change their readings. A newcomer counts as inserted and not as
            // changed, so "A C" to "A B C" gives 1 inserted and 2 changed.
            int inserted, removed, moved, changed;
        };
        // the second list carries a later time stamp: every kept row changes its readings
        const Case cases[] = {
            {"first list", "", "A B C", 3, 0, 0, 0},
            {"same list, new readings", "A B C", "A B C", 0, 0, 0, 3},
            {"arrival in the middle", "A C", "A B C", 1, 0, 0, 2},
            {"departure", "A B C", "A C", 0, 1, 0, 2},
            {"departures at both ends", "A B C D", "B C", 0, 2, 0, 2},
            {"reordered", "A B C", "C A B", 0, 0, 1, 3},
            {"everything new", "A B", "C D", 2, 2, 0, 0},
            {"emptied", "A B", "", 0, 2, 0, 0},
        };
        for (const Case& c : cases) {
            DeviceListModel model;
            // In fatal mode an inconsistent signal or row count ends the run at the call that
            // caused it, rather than leaving a warning in the log.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.applyDevices(sensors(c.before, 1));
            model.applyDevices(sensors(c.after, 2));
            // These counts belong to the second list alone: "same list, new readings" expects 0
            // inserted although the first list brought in three rows.
            const DeviceListModel::ApplyCounts counts = model.lastApplyCounts();
            EXPECT_EQ(keysOf(model), c.after) << c.name;
            EXPECT_EQ(counts.inserted, c.inserted) << c.name;
            EXPECT_EQ(counts.removed, c.removed) << c.name;
            EXPECT_EQ(counts.moved, c.moved) << c.name;
            EXPECT_EQ(counts.changed, c.changed) << c.name;
        }
    }

    // Both lists carry stamp 5, so the second is equal to the first in content though it is made
    // of new objects; equality has to be judged by value.
    TEST(DeviceListModel, UnchangedReadingsRaiseNothing)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("A B"), 5));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.applyDevices(sensors(QStringLiteral("A B"), 5));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(inserted.count(), 0);
    }

    // Views re-read only the roles a snapshot changed: a "var" role re-read converts its value
    // again and runs every binding on it, for cards that show nothing new.
    TEST(DeviceListModel, ASnapshotRaisesOnlyTheRolesThatChanged)
    {
        // The parameters are the readings the cases vary; key, MAC and name stay fixed, so the
        // roles raised can be traced to the one or two values that differ.
        const auto device = [](double temp, std::int64_t rssi, std::int64_t lifetimeSeconds, std::int64_t stamp) {
            SensorData data;
            data.mac = QStringLiteral("A");
            data.temp = temp;
            data.rssi = rssi;
            data.lifetime = std::chrono::seconds(lifetimeSeconds);
            return QList<Device>{TelemetryDevice(DeviceKey{"A"}, Metrics{data, QStringLiteral("Sensor"), stamp})};
        };
        using Roles = QList<int>;
        struct Case {
            const char* name;
            QList<Device> next;
            Roles roles; // empty: no dataChanged
        };
        // The starting point is 20 degrees, signal -50, 3600 s and stamp 1. 3601 s is still 60
        // whole minutes, so the groups' text stays the same, while 3660 s makes 61 and raises
        // them. The temperature is shown both by its own role and in the groups, so it raises
        // both; the signal strength raises no groups.
        const Case cases[] = {
            {"a new copy of the same readings", device(20, -50, 3600, 1), {}},
            {"heard again, readings equal", device(20, -50, 3600, 2), {DeviceListModel::TimeStampRole}},
            {"a lifetime a second older (shown in minutes)", device(20, -50, 3601, 2),
                {DeviceListModel::TimeStampRole}},
            {"a lifetime a minute older", device(20, -50, 3660, 2),
                {DeviceListModel::TimeStampRole, DeviceListModel::SensorGroupsRole}},
            {"another signal strength", device(20, -51, 3600, 2),
                {DeviceListModel::RssiRole, DeviceListModel::TimeStampRole}},
            {"another temperature", device(20.5, -50, 3600, 2),
                {DeviceListModel::TempRole, DeviceListModel::TimeStampRole, DeviceListModel::SensorGroupsRole}},
        };
        for (const Case& c : cases) {
            DeviceListModel model;
            model.applyDevices(device(20, -50, 3600, 1));
            // as a card showing the row does (groups no view has read are made when one does)
            model.data(model.index(0), DeviceListModel::SensorGroupsRole);
            // Attached after the groups were read, so the signals of the first list are not
            // counted.
            QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
            model.applyDevices(c.next);
            if (c.roles.isEmpty()) {
                EXPECT_EQ(changed.count(), 0) << c.name;
                EXPECT_EQ(model.lastApplyCounts().changed, 0) << c.name;
            } else {
                // Must be an ASSERT: the next line reads the first signal, which would not exist
                // after a count of 0. One signal has to carry all the changed roles together.
                ASSERT_EQ(changed.count(), 1) << c.name;
                Roles roles = changed.at(0).at(2).value<Roles>();
                // The order of roles within the signal is left open, so both sides are sorted
                // before they are compared.
                std::sort(roles.begin(), roles.end());
                Roles expected = c.roles;
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(roles, expected) << c.name;
            }
            // whatever was raised, the row holds the new readings
            EXPECT_EQ(model.data(model.index(0), DeviceListModel::TimeStampRole).toDouble(),
                double(c.next.first().metrics().timeStampMicros))
                << c.name;
            // The expected groups are built afresh from the new readings, which catches a row that
            // still holds groups made for the old ones, such as 60 minutes where 61 are due.
            EXPECT_EQ(model.data(model.index(0), DeviceListModel::SensorGroupsRole),
                sensorGroupsToVariant(buildSensorGroups(c.next.first().metrics().sensorData, false)))
                << c.name;
        }
    }

    // newcomers side by side arrive as one range each (a first list of 10,000 devices is one
    // insertion, not 10,000)
    TEST(DeviceListModel, NewcomersSideBySideArriveAsOneRange)
    {
        struct Case {
            const char* name;
            QString before;
            QString after;
            // First and last row of each insertion, both inclusive, as numbered when the signal is
            // raised and in the order raised. From "C" to "A B C D E", A and B take rows 0 to 1,
            // which pushes C to row 2, so D and E take 3 to 4. Inserting from the back would give
            // other ranges for the same final list.
            QList<QPair<int, int>> ranges;
        };
        const Case cases[] = {
            {"first list", "", "A B C D", {{0, 3}}},
            {"around a kept device", "C", "A B C D E", {{0, 1}, {3, 4}}},
            {"between kept devices", "A D", "A B C D", {{1, 2}}},
        };
        for (const Case& c : cases) {
            DeviceListModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.applyDevices(sensors(c.before));
            QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
            model.applyDevices(sensors(c.after));
            QList<QPair<int, int>> ranges;
            for (const QList<QVariant>& signal : inserted) {
                // Arguments 1 and 2 of rowsInserted are the first and last row; argument 0 is the
                // parent index.
                ranges << qMakePair(signal.at(1).toInt(), signal.at(2).toInt());
            }
            EXPECT_EQ(ranges, c.ranges) << c.name;
            EXPECT_EQ(keysOf(model), c.after) << c.name;
            // The lookup by key must also follow kept rows that were pushed along, such as C going
            // from row 0 to row 2.
            for (int i = 0; i < model.rowCount(); ++i) {
                EXPECT_EQ(model.indexOfKey(keysOf(model).split(QLatin1Char(' '))[i]), i) << c.name;
            }
        }
    }

    TEST(DeviceListModel, ExpansionSurvivesUpdatesAndIsDroppedWhenTheDeviceLeaves)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("A B")));
        model.setExpanded(QStringLiteral("B"), true);
        // The two rows swap places, so the expanded flag must follow the key: B is now row 0 and
        // A, in B's old row, stays collapsed.
        model.applyDevices(sensors(QStringLiteral("B A"), 2));
        EXPECT_TRUE(model.data(model.index(0), DeviceListModel::ExpandedRole).toBool());
        EXPECT_FALSE(model.data(model.index(1), DeviceListModel::ExpandedRole).toBool());

        // B is missing from this one list, which is enough to forget its expansion.
        model.applyDevices(sensors(QStringLiteral("A"), 3));
        model.applyDevices(sensors(QStringLiteral("A B"), 4));
        EXPECT_FALSE(model.isExpanded(QStringLiteral("B"))) << "a device that comes back starts collapsed";
    }

    TEST(DeviceListModel, ALocalNameRedrawsOnlyItsRow)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("A B C")));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The first argument holds the names, the second the keys to look at again. Z has no row
        // and must raise nothing, which leaves the single signal for B.
        model.applyLocalNames(
            {{QStringLiteral("B"), QStringLiteral("Kitchen")}}, {QStringLiteral("B"), QStringLiteral("Z")});
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
        EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{DeviceListModel::LocalNameRole});
        EXPECT_EQ(model.data(model.index(1), DeviceListModel::LocalNameRole).toString(), QStringLiteral("Kitchen"));
        EXPECT_EQ(model.data(model.index(0), DeviceListModel::LocalNameRole).toString(), QString());
    }

    TEST(DeviceListModel, AbsentReadingsAreUndefined)
    {
        DeviceListModel model;
        // Metrics without any reading: temperature and signal strength come back as invalid
        // variants, which QML sees as undefined and can tell from a real 0. The name is an empty
        // string and the groups an empty list, so a card can use them unchecked.
        model.applyDevices({UnknownDevice(DeviceKey{QStringLiteral("X")}, Metrics{})});
        const QModelIndex row = model.index(0);
        EXPECT_FALSE(model.data(row, DeviceListModel::TempRole).isValid());
        EXPECT_FALSE(model.data(row, DeviceListModel::RssiRole).isValid());
        EXPECT_EQ(model.data(row, DeviceListModel::DeviceNameRole).toString(), QString());
        EXPECT_EQ(model.data(row, DeviceListModel::SensorGroupsRole).toList().size(), 0);
    }

    // A mixed list: sensors, a gateway and a beacon, with the hardware names of their definitions.
    QList<Device> site(std::int64_t stamp = 1)
    {
        auto readings = [](const QString& mac) {
            SensorData data;
            data.mac = mac;
            return data;
        };
        // Built as a TelemetryDevice like the two sensors, but with beacon readings; the cases
        // below expect it under the kind "beacon" and not under "sensor".
        SensorData beacon = readings(QStringLiteral("D4:3A:2C:20:00:01"));
        beacon.uuid = QStringLiteral("e2c56db5-dffb-48d2-b060-d0f5a71096e0");
        beacon.major = 1;
        beacon.minor = 2;
        return {TelemetryDevice(DeviceKey{QStringLiteral("D4:3A:2C:10:00:01")},
                    Metrics{readings(QStringLiteral("D4:3A:2C:10:00:01")), QStringLiteral("Climate TH-1"), stamp}),
            HostDevice(DeviceKey{QStringLiteral("E0:6A:3D:00:00:01")},
                Metrics{readings(QStringLiteral("E0:6A:3D:00:00:01")), QStringLiteral("Gateway G-2"), stamp}),
            TelemetryDevice(DeviceKey{QStringLiteral("D4:3A:2C:10:00:02")},
                Metrics{readings(QStringLiteral("D4:3A:2C:10:00:02")), QStringLiteral("Door sensor"), stamp}),
            TelemetryDevice(
                DeviceKey{QStringLiteral("D4:3A:2C:20:00:01")}, Metrics{beacon, QStringLiteral("Beacon tag"), stamp})};
    }

    TEST(DeviceListModel, SearchShowsTheMatchingDevicesInTheListsOrder)
    {
        struct Case {
            const char* name;
            QString text;
            QStringList kinds;
            QString shown; // the last byte of each shown address
        };
        // "2c1000" matches D4:3A:2C:10:00:01 once its colons are dropped and case is ignored, but
        // not the beacon, which continues 2C2000. Several kinds widen the choice, whereas text and
        // kind must both match: "d4" fits three devices, and "sensor" then drops the beacon.
        const Case cases[] = {
            {"no search", "", {}, "10:00:01 00:00:01 10:00:02 20:00:01"},
            {"address fragment without colons", "2c1000", {}, "10:00:01 10:00:02"},
            {"hardware name, any case", "door", {}, "10:00:02"},
            {"local name", "KITCHEN", {}, "20:00:01"},
            {"kind chips", "", {"gateway", "beacon"}, "00:00:01 20:00:01"},
            {"text and kind together", "d4", {"sensor"}, "10:00:01 10:00:02"},
            {"nothing matches", "zz", {}, ""},
        };
        for (const Case& c : cases) {
            DeviceListModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            // The name arrives before its device is listed and has to be kept until then, or the
            // "KITCHEN" case would find nothing.
            model.applyLocalNames({{QStringLiteral("D4:3A:2C:20:00:01"), QStringLiteral("Kitchen")}}, {});
            model.applyDevices(site());
            model.setFilterText(c.text);
            model.setFilterKinds(c.kinds);
            model.applyDevices(site(2)); // the next scan list is filtered too
            QStringList shown;
            for (int i = 0; i < model.rowCount(); ++i) {
                // Eight characters are needed to tell the devices apart, since three of the four
                // addresses end in 01.
                shown << model.data(model.index(i), DeviceListModel::KeyRole).toString().right(8);
            }
            EXPECT_EQ(shown.join(QLatin1Char(' ')), c.shown) << c.name;
            // The total includes hidden devices: it stays 4 even when "zz" leaves no row.
            EXPECT_EQ(model.totalCount(), 4) << c.name;
            EXPECT_EQ(model.filtering(), !c.text.isEmpty() || !c.kinds.isEmpty()) << c.name;
        }
    }

    TEST(DeviceListModel, HiddenDeviceKeepsItsExpansionUntilItLeavesTheList)
    {
        DeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.applyDevices(sensors(QStringLiteral("AA BB CC")));
        model.setExpanded(QStringLiteral("BB"), true);
        model.setExpanded(QStringLiteral("CC"), true);
        // Hides both expanded devices. A hidden row is removed from the model just like a departed
        // one, so expansion has to be dropped by the applied list and not by the rows.
        model.setFilterText(QStringLiteral("AA"));
        EXPECT_EQ(keysOf(model), QStringLiteral("AA"));
        model.applyDevices(sensors(QStringLiteral("AA BB"), 2)); // CC leaves while hidden
        model.setFilterText(QString());
        EXPECT_EQ(keysOf(model), QStringLiteral("AA BB"));
        EXPECT_TRUE(model.isExpanded(QStringLiteral("BB"))) << "hidden, not gone";
        EXPECT_FALSE(model.isExpanded(QStringLiteral("CC"))) << "gone while hidden";
        EXPECT_EQ(model.shownDevices().size(), 2);
    }

    TEST(DeviceListModel, SavedLocalNameIsSearchedAtOnce)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("AA BB")));
        model.setFilterText(QStringLiteral("boiler"));
        EXPECT_EQ(model.rowCount(), 0);
        // BB has no row at this point; its new name alone must bring it in, with no new device
        // list.
        model.applyLocalNames({{QStringLiteral("BB"), QStringLiteral("Boiler room")}}, {QStringLiteral("BB")});
        EXPECT_EQ(keysOf(model), QStringLiteral("BB"));
        // BB is named as changed but has no entry among the names, which means its name was
        // removed. It no longer matches "boiler" and its row goes again.
        model.applyLocalNames({}, {QStringLiteral("BB")});
        EXPECT_EQ(model.rowCount(), 0);
    }

} // namespace
} // namespace korvane
