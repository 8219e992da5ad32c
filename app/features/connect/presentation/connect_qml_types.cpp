/*
 * Makes the two connect types known to QML on the first call and does nothing on later ones, so
 * several callers can ask for it.
 */
#include "app/features/connect/presentation/connect_qml_types.h"

#include "app/features/connect/presentation/connect_bloc_adapter.h"
#include "app/features/connect/presentation/device_info.h"

#include <QQmlEngine>

namespace korvane {

void registerConnectQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    qmlRegisterType<ConnectBlocAdapter>("Korvane.Native", 1, 0, "ConnectBlocAdapter");
    qmlRegisterType<DeviceInfo>("Korvane.Native", 1, 0, "DeviceInfo");
}

} // namespace korvane
