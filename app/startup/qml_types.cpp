/*
 * Runs the one-time set-up of the views and gives engines their import path.
 */
#include "app/startup/qml_types.h"

#include "app/features/dfu/dfu_module.h"
#include "app/features/host_device_data_bus/device_details_module.h"
#include "app/routes.h"

#include <QQmlEngine>

namespace korvane {

void prepareViews()
{
    static bool prepared = false;
    if (prepared) {
        return;
    }
    // Set before the work, so a nested call returns at once. The flag has no lock: call this from
    // one thread.
    prepared = true;
    prepareShell(appShellComposition());
    registerDfuModule();
    registerDeviceDetailsModule();
}

void addApplicationImportPaths(QQmlEngine& engine) { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

} // namespace korvane
