/*
 * Makes the about dialog's object for the QML engine and chooses its launcher.
 */
#include "app/pages/settings/settings_qml_types.h"

#include "app/di/service_locator.h"

namespace korvane {

AboutInfo* AboutInfoForeign::create(QQmlEngine*, QJSEngine*)
{
    std::shared_ptr<UrlLauncher> launcher
        = sl().isRegistered<UrlLauncher>() ? sl().get<UrlLauncher>() : std::make_shared<DesktopUrlLauncher>();
    // No parent is set: the engine takes ownership of a singleton returned by its create function.
    return new AboutInfo(std::move(launcher));
}

} // namespace korvane
