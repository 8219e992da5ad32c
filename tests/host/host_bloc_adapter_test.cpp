/*
 * Drives the adapter behind the gateway settings page without a gateway: states are published
 * straight into it, and the page's properties and signals are compared with a table. One adapter
 * instance takes the table's states in turn, so the table also covers moving from one state to the
 * next. A second test builds the adapter with the service locator emptied and checks that loading
 * and saving both report the reason.
 */
#include "app/di/service_locator.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"
#include "tests/support/published_states.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    using View = HostDeviceDataBusBlocAdapter::View;

    // Which view the gateway settings page shows per state, what it reads there, and the signal
    // that rebuilds the form for every state read from the gateway.
    TEST(HostDeviceDataBusBlocAdapter, ViewAndPropertiesPerState)
    {
        const HostDeviceState read(
            HostDeviceSettings{19200, HostDeviceMode::modbus, 7}, {Bda::fromMac(QStringLiteral("D4:3A:2C:10:00:01"))});
        struct Case {
            HostDeviceDataBusState state;
            View view;
            QString errorStateName;
            QString message;
            int baudRate;
            QString mode;
            QStringList boundedDevices;
            bool stateRead;
        };
        const Case cases[] = {
            {HostDeviceDataBusInitial{}, View::Blank, {}, {}, 0, QStringLiteral("lls"), {}, false},
            {FetchingHostDeviceState{}, View::Progress, {}, {}, 0, QStringLiteral("lls"), {}, false},
            {HostDeviceStateFetched{read, std::nullopt, {}}, View::Settings, {}, {}, 19200, QStringLiteral("modbus"),
                {QStringLiteral("D4:3A:2C:10:00:01")}, true},
            // every failure has the error view, with its message and the state's name
            {HostDeviceWriteErrorState{QStringLiteral("Failed to write request: r")}, View::Error,
                QStringLiteral("HostDeviceWriteErrorState"), QStringLiteral("Failed to write request: r"), 0,
                QStringLiteral("lls"), {}, false},
            {HostDeviceImcorrectResponseState{QStringLiteral("Incorrect response to request: r")}, View::Error,
                QStringLiteral("HostDeviceImcorrectResponseState"), QStringLiteral("Incorrect response to request: r"),
                0, QStringLiteral("lls"), {}, false},
            {IncorrectHostDeviceState{QStringLiteral("Host device incorrect or not found")}, View::Error,
                QStringLiteral("IncorrectHostDeviceState"), QStringLiteral("Host device incorrect or not found"), 0,
                QStringLiteral("lls"), {}, false},
            {HostDeviceDataBusErrorState{QStringLiteral("no answer")}, View::Error,
                QStringLiteral("HostDeviceDataBusErrorState"), QStringLiteral("no answer"), 0, QStringLiteral("lls"),
                {}, false},
        };
        // The same adapter lives through the whole table, so values left from an earlier row would
        // show: the rows after the fetched state expect 0, "lls" and an empty list again, not
        // 19200, "modbus" and the one sensor.
        test::Published<HostDeviceDataBusBlocAdapter> adapter;
        int reads = 0;
        QObject::connect(&adapter, &HostDeviceDataBusBlocAdapter::stateRead, [&] { ++reads; });
        for (const Case& c : cases) {
            // The connection is made once for the table, so the count starts over per row; the
            // fetched row must raise the signal exactly once and the others not at all.
            reads = 0;
            adapter.publish(c.state);
            // Set after publishing, so that a failed check carries the text of the row's own
            // state.
            SCOPED_TRACE(adapter.state().toStdString());
            EXPECT_EQ(adapter.view(), c.view);
            EXPECT_EQ(adapter.errorStateName(), c.errorStateName);
            EXPECT_EQ(adapter.message(), c.message);
            EXPECT_EQ(adapter.baudRate(), c.baudRate);
            EXPECT_EQ(adapter.mode(), c.mode);
            EXPECT_EQ(adapter.boundedDevices(), c.boundedDevices);
            EXPECT_EQ(reads, c.stateRead ? 1 : 0);
        }
    }

    TEST(HostDeviceDataBusBlocAdapter, OutsideItsModuleThePageShowsWhyAndASaveFails)
    {
        // sl() hands out one shared locator; what an earlier test registered there could otherwise
        // be found by the adapter.
        sl().reset();
        HostDeviceDataBusBlocAdapter adapter;
        QStringList failures;
        QObject::connect(
            &adapter, &HostDeviceDataBusBlocAdapter::saveFailed, [&](const QString& why) { failures << why; });
        adapter.classBegin();
        adapter.componentComplete();
        EXPECT_EQ(adapter.view(), View::Error);
        EXPECT_EQ(adapter.message(), QStringLiteral("The gateway's services are not registered"));
        adapter.change(9600, QStringLiteral("lls"), 1, {});
        // Comparing the whole list also demands that the failure is signalled once, with the same
        // text as the error view.
        EXPECT_EQ(failures, QStringList{QStringLiteral("The gateway's services are not registered")});
    }

} // namespace
} // namespace korvane
