#include "app/startup/qml_types.h"

#include "app/common/pages/settings/about_info.h"
#include "app/di/providers/dependency_provider.h"
#include "app/routes.h"

namespace korvane {

void registerQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    registerDependencyProviderQmlTypes();
    registerShellQmlTypes(appShellComposition());
    registerAppSettingsQmlTypes();
}

} // namespace korvane
