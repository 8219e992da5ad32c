/*
 * Makes the update page's adapter known to QML and the page's module known to the registry, once
 * per process.
 */
#include "app/features/dfu/presentation/dfu_qml_types.h"

#include "app/di/module_registry.h"
#include "app/features/dfu/dfu_module.h"
#include "app/features/dfu/presentation/dfu_bloc_adapter.h"

#include <QQmlEngine>

namespace korvane {

void registerDfuQmlTypes()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    // Set before the registrations, so a nested call would return at once.
    registered = true;
    qmlRegisterType<DfuBlocAdapter>("Korvane.Native", 1, 0, "DfuBlocAdapter");
    ModuleRegistry::instance().add(QStringLiteral("dfu"), ModuleInitializer(initializeDfuModlue),
                                   ModuleDisposer(disposeDfuModlue));
}

} // namespace korvane
