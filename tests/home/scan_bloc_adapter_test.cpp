#include "app/pages/home/scan_bloc_adapter.h"
#include "tests/support/published_states.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    Device sensor(const QString& key)
    {
        SensorData data;
        data.mac = key;
        return TelemetryDevice(DeviceKey{key}, Metrics{data, QStringLiteral("Sensor"), 1});
    }

    // What the home page reads from the scan adapter, per state: the list only with devices, the
    // error panel only for a failed scan.
    TEST(ScanBlocAdapter, PropertiesPerState)
    {
        const QList<Device> two{
            sensor(QStringLiteral("AA:00:00:00:00:01")), sensor(QStringLiteral("AA:00:00:00:00:02"))};
        struct Case {
            ScanState state;
            int deviceCount;
            bool failed;
        };
        const Case cases[] = {
            {ScanStopped{}, 0, false},
            {ScanLoading{}, 0, false},
            {ScanDevicesUpdated{two}, 2, false},
            {ScanError{}, 0, true},
        };
        test::Published<ScanBlocAdapter> adapter(std::make_shared<ScanBloc>(nullptr));
        for (const Case& c : cases) {
            adapter.publish(c.state);
            SCOPED_TRACE(adapter.state().toStdString());
            EXPECT_EQ(adapter.deviceCount(), c.deviceCount);
            EXPECT_EQ(adapter.devices().size(), c.deviceCount);
            EXPECT_EQ(adapter.failed(), c.failed);
        }
    }

} // namespace
} // namespace korvane
