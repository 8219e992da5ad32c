/*
 * Registers the native back ends one at a time, each behind its own catch-all. Only the radio's
 * error is handed back to the caller; failures of the preferences store and the file picker end
 * with a log line.
 */
#include "app/startup/platform_services.h"

#include "platform/ble/ble_central_factory.h"
#include "platform/file_picker/quick_file_picker.h"
#include "platform/preferences/preferences_store.h"

#include <QDebug>

#include <exception>
#include <functional>

namespace korvane {
namespace {

    // Gives the error of a failed registration, or null.
    std::exception_ptr tryRegistration(const char* service, const std::function<void()>& registration)
    {
        try {
            registration();
            return nullptr;
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("Registering the native service \"%1\" failed: %2")
                                        .arg(QLatin1String(service), QString::fromLocal8Bit(error.what()));
            // This keeps the exception object alive after the handler ends, so it can be rethrown
            // later with its original type.
            return std::current_exception();
        } catch (...) {
            qWarning().noquote()
                << QStringLiteral("Registering the native service \"%1\" failed").arg(QLatin1String(service));
            return std::current_exception();
        }
    }

} // namespace

PlatformServicesReport registerPlatformServices(const QStringList& arguments, ServiceLocator& locator)
{
    PlatformServicesReport report;
    // The radio is created inside the lambda so that an error from createBleCentral is caught too;
    // created before the call, it would escape tryRegistration.
    report.radioFailure
        = tryRegistration("BLE central", [&] { locator.registerSingleton<BleCentral>(createBleCentral(arguments)); });
    tryRegistration("preferences store",
        [&] { locator.registerSingleton<PreferencesStore>(JsonFilePreferencesStore::inApplicationDataFolder()); });
    tryRegistration("file picker", [&] { locator.registerSingleton<FilePicker>(std::make_shared<QuickFilePicker>()); });
    return report;
}

} // namespace korvane
