/*
 * Sensors are split into those bound to a host and those still available, and the user moves them
 * between the two lists. Devices, bound MACs and names go in as inputs; changed inputs rebuild and
 * sort the lists, while a move keeps the order the user chose and reports the connected MACs
 * through `selectionChanged`. A separate test covers the filter that picks which seen devices may
 * be offered at all. MACs are compared without regard to case or surrounding spaces.
 */
#include "app/features/connect/presentation/device_info.h"
#include "app/features/host_device_data_bus/presentation/device_selection_lists.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // Without a name the metrics stay unnamed, which the lists show as Unknown and the candidate
    // filter rejects.
    QVariant sensor(const QString& mac, std::optional<QString> name)
    {
        Metrics metrics;
        metrics.deviceName = std::move(name);
        return deviceValue(TelemetryDevice(DeviceKey{mac}, metrics));
    }

    QVariant host(const QString& mac)
    {
        Metrics metrics;
        metrics.deviceName = QStringLiteral("Gateway");
        return deviceValue(HostDevice(DeviceKey{mac}, metrics));
    }

    // Joins name and MAC per row, so one comparison covers content, order and the normalised MAC.
    QStringList texts(const QList<DeviceListItem>& items)
    {
        QStringList list;
        for (const DeviceListItem& item : items) {
            list << item.deviceName + QLatin1Char(' ') + item.mac;
        }
        return list;
    }

    // Lists made as the dialog makes them: inputs first, then complete.
    std::unique_ptr<DeviceSelectionLists> makeLists(const QVariantList& devices, const QStringList& selected)
    {
        auto lists = std::make_unique<DeviceSelectionLists>();
        lists->setDevices(devices);
        lists->setSelected(selected);
        lists->componentComplete();
        return lists;
    }

    // Deliberately out of order: two sensors share the name Temp, so their MACs must decide, and
    // one of those is in lower case to show that it is normalised first. "Level" and "level"
    // differ just in case.
    const QVariantList kCandidates = {
        sensor(QStringLiteral("aa:00:00:00:00:02"), QStringLiteral("Temp")),
        sensor(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Temp")),
        sensor(QStringLiteral("BB:00:00:00:00:03"), QStringLiteral("Level")),
        sensor(QStringLiteral("CC:00:00:00:00:04"), std::nullopt),
        sensor(QStringLiteral("DD:00:00:00:00:05"), QStringLiteral("level")),
    };

    // Sorting is by character code, so "level" comes after "Unknown". A bound MAC that matches no
    // candidate still gets a row in the connected list, so a sensor out of range does not drop out
    // of the selection.
    TEST(DeviceSelectionLists, BuildsBothListsSortedByNameThenMacAndNormalised)
    {
        struct Case {
            const char* name;
            QStringList selected;
            QStringList connected;
            QStringList available;
        };
        const std::vector<Case> cases = {
            {"nothing bound: every candidate is available; upper case sorts first, Unknown is a plain name", {}, {},
                {"Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:01", "Temp AA:00:00:00:00:02",
                    "Unknown CC:00:00:00:00:04", "level DD:00:00:00:00:05"}},
            {"bound in other case and with spaces counts as bound; an unseen sensor is Unknown",
                {QStringLiteral(" aa:00:00:00:00:02 "), QStringLiteral("EE:00:00:00:00:09"),
                    QStringLiteral("bb:00:00:00:00:03")},
                {"Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02", "Unknown EE:00:00:00:00:09"},
                {"Temp AA:00:00:00:00:01", "Unknown CC:00:00:00:00:04", "level DD:00:00:00:00:05"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto lists = makeLists(kCandidates, c.selected);
            EXPECT_EQ(texts(lists->connectedItems()), c.connected);
            EXPECT_EQ(texts(lists->availableItems()), c.available);
        }
    }

    TEST(DeviceSelectionLists, MovesReportTheConnectedListInOrder)
    {
        struct Case {
            const char* name;
            // List 0 is the connected one, list 1 the available one. The new position counts after
            // the item has been taken out: moving item 0 to position 1 in a list of two puts it
            // last.
            int oldItem, oldList, newItem, newList;
            QStringList reported; // empty: no report
            QStringList connected;
        };
        // start: connected = [Level BB…03, Temp AA…02], available = [Temp AA…01, Unknown CC…04, level DD…05]
        const std::vector<Case> cases = {
            {"available to position 0", 0, 1, 0, 0, {"AA:00:00:00:00:01", "BB:00:00:00:00:03", "AA:00:00:00:00:02"},
                {"Temp AA:00:00:00:00:01", "Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02"}},
            {"within the connected list", 0, 0, 1, 0, {"AA:00:00:00:00:02", "BB:00:00:00:00:03"},
                {"Temp AA:00:00:00:00:02", "Level BB:00:00:00:00:03"}},
            {"past the end is clamped to the end", 2, 1, 99, 0,
                {"BB:00:00:00:00:03", "AA:00:00:00:00:02", "DD:00:00:00:00:05"},
                {"Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02", "level DD:00:00:00:00:05"}},
            {"a negative position is clamped to the start", 1, 1, -5, 0,
                {"CC:00:00:00:00:04", "BB:00:00:00:00:03", "AA:00:00:00:00:02"},
                {"Unknown CC:00:00:00:00:04", "Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02"}},
            {"connected to available", 1, 0, 0, 1, {"BB:00:00:00:00:03"}, {"Level BB:00:00:00:00:03"}},
            {"an item index past the list changes nothing", 3, 1, 0, 0, {},
                {"Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto lists
                = makeLists(kCandidates, {QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("BB:00:00:00:00:03")});
            // Collects each signal separately, so a move that reported twice would fail the size
            // check.
            QList<QStringList> reports;
            QObject::connect(lists.get(), &DeviceSelectionLists::selectionChanged,
                [&](const QStringList& macs) { reports << macs; });
            lists->handleItemReorder(c.oldItem, c.oldList, c.newItem, c.newList);
            // An out-of-range item index must cause no signal, because a report would look like a
            // change of selection to the listener.
            if (c.reported.isEmpty()) {
                EXPECT_TRUE(reports.isEmpty());
            } else {
                ASSERT_EQ(reports.size(), 1);
                EXPECT_EQ(reports.first(), c.reported);
            }
            // Checked for the case without a report too, where the list must still be in its
            // starting order. After a move the list is not sorted again: Temp may stand before
            // Level.
            EXPECT_EQ(texts(lists->connectedItems()), c.connected);
        }
    }

    TEST(DeviceSelectionLists, NewInputsRebuildFromScratchAndSortAgain)
    {
        auto lists = makeLists(kCandidates, {QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("BB:00:00:00:00:03")});
        // Swaps the two rows so that the order differs from the sorted one; a later rebuild then
        // becomes visible as Level returning to the front.
        lists->handleItemReorder(0, 0, 1, 0);
        ASSERT_EQ(texts(lists->connectedItems()).first(), QStringLiteral("Temp AA:00:00:00:00:02"));
        // the same inputs again change nothing
        lists->setSelected({QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("BB:00:00:00:00:03")});
        // Setting an equal list must not rebuild, or the user's order would be lost whenever the
        // same value is assigned again.
        EXPECT_EQ(texts(lists->connectedItems()).first(), QStringLiteral("Temp AA:00:00:00:00:02"));
        // a different bound list is built and sorted anew
        lists->setSelected({QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("BB:00:00:00:00:03"),
            QStringLiteral("CC:00:00:00:00:04")});
        // The manual order is gone: Level stands before Temp again, and the newly bound sensor has
        // moved over from the available list.
        EXPECT_EQ(texts(lists->connectedItems()),
            (QStringList{"Level BB:00:00:00:00:03", "Temp AA:00:00:00:00:02", "Unknown CC:00:00:00:00:04"}));
        // the language's Unknown text names the sensors without a name
        lists->setUnknownName(QStringLiteral("Неизвестное устройство"));
        // Changing this text alone renames the existing row; no new devices or selection are
        // needed. Cyrillic letters sort after Latin ones, so the row is last either way.
        EXPECT_EQ(texts(lists->connectedItems()).last(), QStringLiteral("Неизвестное устройство CC:00:00:00:00:04"));
    }

    // The candidates are the sensors the home page lists: never the host itself, another gateway,
    // unknown hardware (a phone), a sensor without a name or the phantom host.
    TEST(HostSettingsCandidates, OnlyNamedSensorsTheHomePageListsAreCandidates)
    {
        Metrics phone;
        phone.deviceName = QStringLiteral("Phone");
        // Seven devices of which two may remain. The one at F4:5E:00:00:00:00 is a named sensor
        // like those two, so nothing but its key can rule it out.
        const QVariantList seen = {sensor(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Temp")),
            host(QStringLiteral("E0:6A:3D:00:00:01")), host(QStringLiteral("E0:6A:3D:00:00:02")),
            deviceValue(UnknownDevice(DeviceKey{QStringLiteral("5C:00:00:00:00:09")}, phone)),
            sensor(QStringLiteral("CC:00:00:00:00:03"), std::nullopt),
            sensor(QStringLiteral("F4:5E:00:00:00:00"), QStringLiteral("Temp")),
            sensor(QStringLiteral("BB:00:00:00:00:02"), QStringLiteral("Temp"))};
        // The second form has a leading space and lower-case letters; the result must not depend
        // on how the host's key is written.
        for (const QString& key : {QStringLiteral("E0:6A:3D:00:00:01"), QStringLiteral(" e0:6a:3d:00:00:01")}) {
            QStringList keys;
            for (const QVariant& candidate : HostDeviceDataBusBlocAdapter::candidates(seen, key)) {
                keys << deviceFromValue(candidate)->key().str;
            }
            EXPECT_EQ(keys, (QStringList{"AA:00:00:00:00:01", "BB:00:00:00:00:02"}));
        }
    }

    // A sensor the user named is listed, and sorted, by its local name.
    TEST(DeviceSelectionLists, LocalNamesComeBeforeTheHardwareName)
    {
        auto lists = makeLists({sensor(QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("Temp")),
                                   sensor(QStringLiteral("BB:00:00:00:00:02"), QStringLiteral("Temp"))},
            {QStringLiteral("CC:00:00:00:00:03")});
        // Set after completion, so the lists must be rebuilt. The lower-case key still finds its
        // sensor, a name of spaces counts as none and falls back to "Temp", and a bound sensor
        // that was not seen gets its local name instead of Unknown.
        lists->setLocalNames({{QStringLiteral("bb:00:00:00:00:02"), QStringLiteral("Cold room")},
            {QStringLiteral("CC:00:00:00:00:03"), QStringLiteral("Tank 2")},
            {QStringLiteral("AA:00:00:00:00:01"), QStringLiteral("  ")}});
        // By hardware name both are Temp and AA would come first; "Cold room" sorts before "Temp",
        // which shows that the local name is the sort key.
        EXPECT_EQ(texts(lists->availableItems()), (QStringList{"Cold room BB:00:00:00:00:02", "Temp AA:00:00:00:00:01"}));
        EXPECT_EQ(texts(lists->connectedItems()), (QStringList{"Tank 2 CC:00:00:00:00:03"}));
    }

} // namespace
} // namespace korvane
