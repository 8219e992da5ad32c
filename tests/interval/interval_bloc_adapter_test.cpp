/*
 * Feeds ready-made states to the adapter and compares the values a page reads from it, then starts
 * an adapter with an emptied service locator. In the second case the missing radio has to show as
 * a failure with a message, and a later read must leave that failure standing.
 */
#include "app/di/service_locator.h"
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc_adapter.h"
#include "tests/support/published_states.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // What the sensor settings page reads from its interval adapter, per state.
    TEST(IntervalDataBusBlocAdapter, PropertiesPerState)
    {
        struct Case {
            IntervalDataBusState state;
            bool loaded, failed;
            int interval;
            QString message;
            // True only in the row for a failed write; a failed read sets failed alone.
            bool writeFailed = false;
        };
        const Case cases[] = {
            {IntervalDataBusInitialState{}, false, false, 0, {}},
            {IntervalDataBusFetching{}, false, false, 0, {}},
            {IntervalDataBusLoaded{30}, true, false, 30, {}},
            {IntervalDataBusError{QStringLiteral("read timed out")}, false, true, 0, QStringLiteral("read timed out")},
            {IntervalDataBusError{QStringLiteral("write not permitted"), true}, false, true, 0,
                QStringLiteral("write not permitted"), true},
        };
        // One adapter takes the states in turn, so a value left over from the state before shows
        // up: after Loaded{30} the error row expects interval 0 again.
        test::Published<IntervalDataBusBlocAdapter> adapter;
        for (const Case& c : cases) {
            adapter.publish(c.state);
            SCOPED_TRACE(adapter.state().toStdString());
            EXPECT_EQ(adapter.loaded(), c.loaded);
            EXPECT_EQ(adapter.failed(), c.failed);
            EXPECT_EQ(adapter.interval(), c.interval);
            EXPECT_EQ(adapter.message(), c.message);
            EXPECT_EQ(adapter.writeFailed(), c.writeFailed);
        }
    }

    TEST(IntervalDataBusBlocAdapter, WithoutARadioThePageShowsWhy)
    {
        // Emptied before the adapter is built, so nothing an earlier test registered can give it a
        // bloc.
        sl().reset();
        IntervalDataBusBlocAdapter adapter;
        adapter.setDeviceKey(QStringLiteral("D4:3A:2C:10:00:01"));
        adapter.classBegin();
        adapter.componentComplete();
        EXPECT_EQ(adapter.bloc(), nullptr);
        EXPECT_TRUE(adapter.failed());
        EXPECT_EQ(adapter.message(), QStringLiteral("No radio is registered"));
        adapter.read(); // nothing to read with
        EXPECT_TRUE(adapter.failed());
    }

} // namespace
} // namespace korvane
