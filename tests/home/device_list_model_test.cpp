#include "app/pages/home/device_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace korvane {
namespace {

    Device sensor(const QString& key, double temp = 20, std::int64_t stamp = 1)
    {
        SensorData data;
        data.mac = key;
        data.temp = temp;
        return TelemetryDevice(DeviceKey{key}, Metrics{data, QStringLiteral("Sensor"), stamp});
    }

    QList<Device> sensors(const QString& keys, std::int64_t stamp = 1)
    {
        QList<Device> list;
        for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            list.append(sensor(key, 20, stamp));
        }
        return list;
    }

    QString keysOf(const DeviceListModel& model)
    {
        QStringList keys;
        for (int i = 0; i < model.rowCount(); ++i) {
            keys << model.data(model.index(i), DeviceListModel::KeyRole).toString();
        }
        return keys.join(QLatin1Char(' '));
    }

    TEST(DeviceListModel, SnapshotsTouchOnlyWhatChanged)
    {
        struct Case {
            const char* name;
            QString before;
            QString after;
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
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.applyDevices(sensors(c.before, 1));
            model.applyDevices(sensors(c.after, 2));
            const DeviceListModel::ApplyCounts counts = model.lastApplyCounts();
            EXPECT_EQ(keysOf(model), c.after) << c.name;
            EXPECT_EQ(counts.inserted, c.inserted) << c.name;
            EXPECT_EQ(counts.removed, c.removed) << c.name;
            EXPECT_EQ(counts.moved, c.moved) << c.name;
            EXPECT_EQ(counts.changed, c.changed) << c.name;
        }
    }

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

    TEST(DeviceListModel, ExpansionSurvivesUpdatesAndIsDroppedWhenTheDeviceLeaves)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("A B")));
        model.setExpanded(QStringLiteral("B"), true);
        model.applyDevices(sensors(QStringLiteral("B A"), 2));
        EXPECT_TRUE(model.data(model.index(0), DeviceListModel::ExpandedRole).toBool());
        EXPECT_FALSE(model.data(model.index(1), DeviceListModel::ExpandedRole).toBool());

        model.applyDevices(sensors(QStringLiteral("A"), 3));
        model.applyDevices(sensors(QStringLiteral("A B"), 4));
        EXPECT_FALSE(model.isExpanded(QStringLiteral("B"))) << "a device that comes back starts collapsed";
    }

    TEST(DeviceListModel, ALocalNameRedrawsOnlyItsRow)
    {
        DeviceListModel model;
        model.applyDevices(sensors(QStringLiteral("A B C")));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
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
        model.applyDevices({UnknownDevice(DeviceKey{QStringLiteral("X")}, Metrics{})});
        const QModelIndex row = model.index(0);
        EXPECT_FALSE(model.data(row, DeviceListModel::TempRole).isValid());
        EXPECT_FALSE(model.data(row, DeviceListModel::RssiRole).isValid());
        EXPECT_EQ(model.data(row, DeviceListModel::DeviceNameRole).toString(), QString());
        EXPECT_EQ(model.data(row, DeviceListModel::SensorGroupsRole).toList().size(), 0);
    }

} // namespace
} // namespace korvane
