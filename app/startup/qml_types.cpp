#include "app/startup/qml_types.h"

#include "app/pages/settings/about_info.h"
#include "app/di/providers/dependency_provider.h"
#include "app/features/dfu/presentation/dfu_qml_types.h"
#include "app/pages/home/home_qml_types.h"
#include "app/features/host_device_data_bus/presentation/host_settings_qml_types.h"
#include "app/features/connect/presentation/connect_qml_types.h"
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc_adapter.h"
#include "app/routes.h"

#include <QQmlEngine>

namespace korvane {

void registerQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    registerDependencyProviderQmlTypes();
    registerDfuQmlTypes();
    registerShellQmlTypes(appShellComposition());
    registerAppSettingsQmlTypes();
    registerHomeQmlTypes();
    registerConnectQmlTypes();
    registerSensorSettingsQmlTypes();
    registerHostSettingsQmlTypes();
}

} // namespace korvane

namespace korvane {

void addApplicationImportPaths(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

} // namespace korvane
