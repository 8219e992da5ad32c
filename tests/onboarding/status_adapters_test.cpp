/*
 * Checks how each status and permission adapter turns a machine state into the simple properties
 * that pages read. Every test builds a machine, wraps its adapter in Published, then publishes
 * states one after another and compares the properties with a table. One adapter serves all rows
 * of its table, so a property must also fall back when the next state no longer calls for it. The
 * two permission adapters share one templated check, because their properties have the same names
 * and meaning.
 */
#include "app/common/geolocation/presentation/location_service_bloc_adapter.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc_adapter.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc_adapter.h"
#include "app/features/permissions/presentation/location_permission_bloc_adapter.h"
#include "tests/support/published_states.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    // What the onboarding pages read from the status and permission adapters, per state. The machines
    // get no events here: the states are shown directly.

    // Sources that never report anything (the machines subscribe to them when made).
    class SilentBluetoothStatus final : public BluetoothStatusRepository {
    public:
        // The callback is dropped, so nothing can call it later and overwrite a state that a test
        // has published.
        Subscription streamBluetoothStatus(std::function<void(BluetoothStatus)>) override { return {}; }
        QCoro::Task<BluetoothStatus> bluetoothStatus() override { co_return BluetoothStatus::unknown; }
        QCoro::Task<bool> requestEnable() override { co_return false; }
    };
    class SilentLocationStatus final : public ILocationStatusRepository {
    public:
        // As with Bluetooth, the callback is not kept, which leaves publish as the only source of
        // states in the test.
        Subscription statusStream(std::function<void(bool)>) override { return {}; }
        QCoro::Task<bool> status() override { co_return false; }
        QCoro::Task<> enableLocation() override { co_return; }
    };

    TEST(BluetoothStatusBlocAdapter, PropertiesPerState)
    {
        struct Case {
            BluetoothStatusState state;
            bool bluetoothOn, bluetoothOff, busy, unchecked;
            QString cause;
            // asking the system to switch the adapter on can help
            bool canSwitchOn;
        };
        // Initial and Loading are both busy, but only Initial is unchecked. Disabled alone carries
        // a cause, and canSwitchOn turns false just for the three causes that switching on cannot
        // cure: no adapter, no running service, no permission. A Disabled without a cause still
        // allows it.
        const Case cases[] = {
            {BluetoothStatusInitial{}, false, false, true, true, {}, true},
            {BluetoothStatusLoading{}, false, false, true, false, {}, true},
            {BluetoothStatusEnabled{}, true, false, false, false, {}, true},
            {BluetoothStatusDisabled{}, false, true, false, false, {}, true},
            {BluetoothStatusDisabled{BleUnusableCause::AdapterOff}, false, true, false, false, "adapterOff", true},
            {BluetoothStatusDisabled{BleUnusableCause::NoAdapter}, false, true, false, false, "noAdapter", false},
            {BluetoothStatusDisabled{BleUnusableCause::ServiceNotRunning}, false, true, false, false,
                "serviceNotRunning", false},
            {BluetoothStatusDisabled{BleUnusableCause::NoPermission}, false, true, false, false, "noPermission",
                false},
        };
        test::Published<BluetoothStatusBlocAdapter> adapter(
            std::make_shared<BluetoothStatusBloc>(std::make_shared<SilentBluetoothStatus>()));
        // The order of rows matters a little: Disabled follows Enabled, so bluetoothOn has to go
        // from true back to false on the same adapter.
        for (const Case& c : cases) {
            adapter.publish(c.state);
            // The cause is part of the trace because five rows share the Disabled state and its
            // name alone would not tell them apart.
            SCOPED_TRACE(adapter.state().toStdString() + " " + c.cause.toStdString());
            EXPECT_EQ(adapter.bluetoothOn(), c.bluetoothOn);
            EXPECT_EQ(adapter.bluetoothOff(), c.bluetoothOff);
            EXPECT_EQ(adapter.busy(), c.busy);
            EXPECT_EQ(adapter.unchecked(), c.unchecked);
            EXPECT_EQ(adapter.cause(), c.cause);
            EXPECT_EQ(adapter.canSwitchOn(), c.canSwitchOn);
        }
    }

    TEST(LocationStatusAdapters, LocationIsOnOnlyInItsEnabledState)
    {
        test::Published<LocationStatusBlocAdapter> status(
            std::make_shared<LocationStatusBloc>(std::make_shared<SilentLocationStatus>()));
        // An error counts as off, so a page reading only locationOn sees no difference between
        // Error, Disabled and Initial.
        const std::pair<LocationStatusState, bool> statusCases[] = {
            {LocationStatusBlocInitial{}, false},
            {LocationStatusEnabled{}, true},
            {LocationStatusDisabled{}, false},
            {LocationStatusError{}, false},
        };
        for (const auto& [state, on] : statusCases) {
            status.publish(state);
            EXPECT_EQ(status.locationOn(), on) << status.state().toStdString();
        }

        // The machine gets a null argument, so the test depends on nothing dereferencing it while
        // the machine is made and states are shown.
        test::Published<LocationServiceBlocAdapter> service(std::make_shared<LocationServiceBloc>(nullptr));
        const std::pair<LocationServiceState, bool> serviceCases[] = {
            {LocationServiceInitial{}, false},
            {LocationServiceEnabled{}, true},
            {LocationServiceDisabled{}, false},
        };
        for (const auto& [state, on] : serviceCases) {
            service.publish(state);
            EXPECT_EQ(service.serviceOn(), on) << service.state().toStdString();
        }
    }

    // Both permission adapters answer alike: the adapter, then its five states.
    template <typename Adapter, typename Initial, typename Granted, typename Denied, typename Permanently,
        typename Error>
    void expectPermissionProperties()
    {
        struct Case {
            typename Adapter::State state;
            bool granted, permanentlyDenied, failed;
        };
        // Initial and Denied give the same three values, so these properties alone cannot tell
        // "not asked yet" from "refused". In the other rows exactly one property is true.
        const Case cases[] = {
            {Initial{}, false, false, false},
            {Granted{}, true, false, false},
            {Denied{}, false, false, false},
            {Permanently{}, false, true, false},
            {Error{}, false, false, true},
        };
        // The machine type comes from the adapter, so an adapter checked here must name both State
        // and Machine, and its machine must accept a null argument.
        test::Published<Adapter> adapter(std::make_shared<typename Adapter::Machine>(nullptr));
        for (const Case& c : cases) {
            adapter.publish(c.state);
            SCOPED_TRACE(adapter.state().toStdString());
            EXPECT_EQ(adapter.granted(), c.granted);
            EXPECT_EQ(adapter.permanentlyDenied(), c.permanentlyDenied);
            EXPECT_EQ(adapter.failed(), c.failed);
        }
    }

    TEST(PermissionBlocAdapters, PropertiesPerState)
    {
        {
            // The inner braces end this trace before the second block starts, so a failure names
            // just the adapter it belongs to.
            SCOPED_TRACE("Bluetooth");
            expectPermissionProperties<BluetoothPermissionBlocAdapter, BluetoothPermissionBlocInitial,
                BluetoothPermissionGranted, BluetoothPermissionDenied, BluetoothPermissionPermanentlyDenied,
                BluetoothPermissionError>();
        }
        {
            SCOPED_TRACE("location");
            expectPermissionProperties<LocationPermissionBlocAdapter, LocationPermissionBlocInitial,
                LocationPermissionGranted, LocationPermissionDenied, LocationPermissionPermanentlyDenied,
                LocationPermissionError>();
        }
    }

} // namespace
} // namespace korvane
