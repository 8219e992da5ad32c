/*
 * Makes the settings page's types known to QML and sets up the module its state machine comes
 * from; it has to run before QML that imports "Korvane.Native" for these types is loaded.
 */
#include "app/features/host_device_data_bus/presentation/host_settings_qml_types.h"

#include "app/features/host_device_data_bus/device_details_module.h"
#include "app/features/host_device_data_bus/presentation/device_selection_lists.h"
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"

#include <QQmlEngine>

namespace korvane {

void registerHostSettingsQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    // Later calls return above, so each type is registered once.
    registered = true;
    qmlRegisterType<HostDeviceDataBusBlocAdapter>("Korvane.Native", 1, 0, "HostDeviceDataBusBlocAdapter");
    qmlRegisterType<DeviceSelectionLists>("Korvane.Native", 1, 0, "DeviceSelectionLists");
    registerDeviceDetailsModule();
}

} // namespace korvane
