#include "app/app_entry.h"

#include "app/startup/application_start_up.h"
#include "app/startup/init_dependencies.h"
#include "app/startup/platform_services.h"
#include "app/startup/qml_types.h"

#include <QQuickWindow>
#include <QStringList>

using namespace korvane;

// The application's entry: registers the native back ends and the view types, then starts the
// start-up sequence in the runner's window (first frame held, registration, application root or
// the start-up error screen). The sequence goes on in the runner's event loop.
extern "C" bool korvane_app_run(QQuickWindow* window, const QStringList* arguments)
{
    if (window == nullptr) {
        return false;
    }
    const PlatformServicesReport platform = registerPlatformServices(arguments != nullptr ? *arguments : QStringList());
    prepareViews();
    auto* startUp = new ApplicationStartUp(window, registrationStages(platform.radioFailure));
    startUp->start();
    return true;
}
