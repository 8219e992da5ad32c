/*
 * Builds the route table and the factories of the application-wide state machines, and bundles
 * both for the shell. Navigation starts at /intro, and a redirect that reads the stored
 * first-launch flag either keeps the user there or moves them on to the home page. Completing the
 * intro writes that flag and then navigates, so the same redirect lets the home page through. The
 * preferences and the state machines both come from the service locator, and the code checks for
 * their registration at the moment it needs them.
 */
#include "app/routes.h"

#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/common/router/app_state_machines.h"
#include "app/common/geolocation/presentation/location_service_bloc_adapter.h"
#include "app/di/service_locator.h"
#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc_adapter.h"
#include "app/pages/home/scan_bloc_adapter.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc_adapter.h"
#include "app/features/location_status/presentation/location_status_bloc_adapter.h"
#include "app/features/permissions/presentation/bluetooth_permission_bloc_adapter.h"
#include "app/features/permissions/presentation/location_permission_bloc_adapter.h"

namespace korvane {

namespace {

    // A view of an area's QML module, "<Module>/<File>.qml": "Pages/HomePage.qml" is the file
    // HomePage.qml of Korvane.Pages.
    QUrl page(const char* path) { return QUrl(QStringLiteral("qrc:/qt/qml/Korvane/") + QString::fromLatin1(path)); }

    std::shared_ptr<SharedPreferencesWithCache> preferences()
    {
        // Null stands for "not registered"; both callers below test for it.
        return sl().isRegistered<SharedPreferencesWithCache>() ? sl().get<SharedPreferencesWithCache>() : nullptr;
    }

    // The intro has been completed: "first_launch" holds false (absent on a fresh installation).
    bool introDone()
    {
        auto cache = preferences();
        // Without preferences the intro counts as not completed.
        if (!cache) {
            return false;
        }
        const std::optional<bool> firstLaunch = cache->getBool(firstLaunchPreference);
        // Only a stored false gives true here: an absent value fails the first test, a stored true
        // the second.
        return firstLaunch.has_value() && !*firstLaunch;
    }

    // The two cases need opposite values of `done`, so they cannot send the user back and forth.
    // With done true, /intro becomes / and / then passes; with done false, / becomes /intro and
    // /intro passes. Any other path is left alone, whether or not the intro has been completed.
    std::optional<QString> firstLaunchRedirect(const RouteState& state)
    {
        const bool done = introDone();
        if (state.path == QLatin1String("/intro") && done) {
            return QStringLiteral("/");
        }
        if (state.path == QLatin1String("/") && !done) {
            return QStringLiteral("/intro");
        }
        return std::nullopt;
    }

    // Store "first_launch" = false (the cache changes at once; the file write is not awaited), then home.
    void completeIntro(Router& router)
    {
        // The flag has to be stored before the navigation below: the redirect reads it again for
        // "/", and a value that is still absent would lead straight back to /intro.
        if (auto cache = preferences()) {
            cache->setBool(firstLaunchPreference, false);
        } else {
            qWarning("No preferences: the intro will show again at the next start");
        }
        router.go(QStringLiteral("/"));
    }

} // namespace

RouterConfig buildRouterConfig()
{
    RouterConfig config;
    // The same start serves every run: once "first_launch" is stored as false, the redirect turns
    // /intro into / before the intro is shown.
    config.initialLocation = QStringLiteral("/intro");
    config.redirectLimit = 5;
    config.redirect = firstLaunchRedirect;
    config.notFoundPage = page("Common/NotFoundPage.qml");
    config.errorPage = page("Common/ErrorPage.qml");

    Route deviceSetting{QStringLiteral("deviceSetting"), page("Connect/ConnectPage.qml"), nullptr, nullptr, {}};
    deviceSetting.inputs = [](const RouteState& state, Router&) {
        // A missing "id" becomes an empty key here, so this function does not fail on it; turning
        // such a location away is the job of the redirect below.
        return QVariantMap{
            {QStringLiteral("deviceKey"), state.queryParameter(QStringLiteral("id")).value_or(QString())}};
    };
    // without "id" there is no device to open; an empty "id" passes
    deviceSetting.redirect = [](const RouteState& state) -> std::optional<QString> {
        if (!state.queryParameter(QStringLiteral("id"))) {
            // This is the route "error" that is nested under "/" further down.
            return QStringLiteral("/error");
        }
        return std::nullopt;
    };

    Route dfu{QStringLiteral("dfu"), page("Dfu/DfuPage.qml"), nullptr, nullptr, {}};
    dfu.inputs = [](const RouteState& state, Router&) {
        // isNull also catches a typed but null object pointer, so a null device is refused just
        // like a missing one.
        if (!state.extra.isValid() || state.extra.isNull()) {
            throw RouteInputError("the update page needs the device as the navigation's extra value");
        }
        return QVariantMap{{QStringLiteral("device"), state.extra}};
    };
    // The table is put together from the inside out: dfu moves into deviceSetting before
    // deviceSetting moves into home. A route is finished before it is moved, since later changes
    // to the local variable would not reach the table.
    deviceSetting.routes.push_back(std::move(dfu));

    Route home{QStringLiteral("/"), page("Pages/HomePage.qml"), nullptr, nullptr, {}};
    home.routes.push_back(std::move(deviceSetting));
    home.routes.push_back(
        Route{QStringLiteral("appSettings"), page("Pages/AppSettingsPage.qml"), nullptr, nullptr, {}});
    home.routes.push_back(Route{QStringLiteral("error"), page("Common/ErrorPage.qml"), nullptr, nullptr, {}});

    Route intro{QStringLiteral("/intro"), page("Pages/IntroScreen.qml"), nullptr, nullptr, {}};
    intro.inputs = [](const RouteState&, Router& router) {
        // The lambda holds the router by reference, so the action must not be triggered after the
        // router is gone.
        RouteAction* complete = router.action(QStringLiteral("completeIntro"), [&router] { completeIntro(router); });
        return QVariantMap{{QStringLiteral("pageName"), QStringLiteral("IntroScreen")},
            {QStringLiteral("completeAction"), QVariant::fromValue<QObject*>(complete)}};
    };

    config.routes.push_back(std::move(home));
    config.routes.push_back(std::move(intro));
    // the page's "Retry" asks the application's BluetoothPermissionBloc for the permissions again
    config.routes.push_back(Route{QStringLiteral("/bluetoothPermissionsBlocked"),
        page("Permissions/PermissionsDeniedPage.qml"), nullptr, nullptr, {}});
    return config;
}

namespace {

    // The view adapter over a new state machine from `sl`; none when the machine is not registered
    // (a view shown without the start-up's registrations).
    template <typename Machine, typename Adapter> QObject* madeFromSl()
    {
        if (!sl().isRegistered<Machine>()) {
            return nullptr;
        }
        // The adapter is made without a parent, so whoever receives the pointer has to take charge
        // of its lifetime.
        return new Adapter(sl().get<Machine>());
    }

} // namespace

// The factories look into `sl` when they run, not when they are added here, so what counts is what
// is registered at that later moment. A null result means that the machine was missing.
void addAppStateMachines(AppStateMachines& machines)
{
    // One line per state machine, in this order:
    // scanBloc (ScanBloc), deviceUserDataBloc (DeviceUserDataBloc, sends LoadDeviceUserData at once),
    // bluetoothPermissionBloc, locationPermissionBloc, locationServiceBloc, bluetoothStatusBloc,
    // locationStatusBloc.
    machines.add(QStringLiteral("scanBloc"), [] {
        auto* adapter = madeFromSl<ScanBloc, ScanBlocAdapter>();
        // The history is optional: without it the adapter is still returned, just without a call
        // to setHistory.
        if (adapter != nullptr && sl().isRegistered<DeviceHistory>()) {
            // madeFromSl returns a plain QObject*, but the object is of the adapter type named in
            // the call above, so the cast must be changed together with that type.
            static_cast<ScanBlocAdapter*>(adapter)->setHistory(sl().get<DeviceHistory>()); // the cards' charts
        }
        return adapter;
    });
    machines.add(QStringLiteral("deviceUserDataBloc"), [] {
        auto* adapter = madeFromSl<DeviceUserDataBloc, DeviceUserDataBlocAdapter>();
        if (adapter != nullptr) {
            static_cast<DeviceUserDataBlocAdapter*>(adapter)->load(); // LoadDeviceUserData at once
        }
        return adapter;
    });
    machines.add(QStringLiteral("bluetoothPermissionBloc"),
        [] { return madeFromSl<BluetoothPermissionBloc, BluetoothPermissionBlocAdapter>(); });
    machines.add(QStringLiteral("locationPermissionBloc"),
        [] { return madeFromSl<LocationPermissionBloc, LocationPermissionBlocAdapter>(); });
    machines.add(QStringLiteral("locationServiceBloc"),
        [] { return madeFromSl<LocationServiceBloc, LocationServiceBlocAdapter>(); });
    machines.add(QStringLiteral("bluetoothStatusBloc"),
        [] { return madeFromSl<BluetoothStatusBloc, BluetoothStatusBlocAdapter>(); });
    machines.add(QStringLiteral("locationStatusBloc"),
        [] { return madeFromSl<LocationStatusBloc, LocationStatusBlocAdapter>(); });
}

// Passes the two functions themselves, so no route or state machine is made by this call.
ShellComposition appShellComposition() { return ShellComposition{buildRouterConfig, addAppStateMachines}; }

} // namespace korvane
