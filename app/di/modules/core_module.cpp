#include "app/di/modules/core_module.h"

#include "app/common/errors/error_handlers.h"
#include "platform/preferences/shared_preferences_with_cache.h"
#include "app/common/theme/theme_notifier.h"
#include "app/l10n/locale_notifier.h"
#include "app/features/device_user_data/data/hive_service.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/crash_reporter/crash_reporter.h"
#include "platform/preferences/preferences_store.h"

#include <QDebug>
#include <QDir>

namespace korvane {

QCoro::Task<> initializeCrashReporting()
{
    const QString folder = appdirs::roamingApplicationDataFolder();
    if (folder.isEmpty()) {
        qWarning().noquote() << "No application data folder: crash reports are not recorded";
        co_return;
    }
    FailureHandler::instance().setCrashReporter(
        std::make_shared<JsonLinesCrashReporter>(QDir(folder).filePath(QStringLiteral("crash_reports.jsonl"))));
    co_return;
}

void loadEnvironmentFile(const QString& path)
{
    try {
        EnvFile::instance().load(path);
    } catch (...) {
        // a missing or unreadable environment file is not an error
    }
}

QCoro::Task<> initializeCoreServices(ServiceLocator& locator, CoreServicesOptions options)
{
    // 1. crash reporting
    co_await initializeCrashReporting();
    // 2. the environment file
    loadEnvironmentFile(options.environmentFile);
    // 3. HiveInstance: the local box store, box "DeviceLocalData" in the documents folder
    locator.registerSingleton<HiveInstance>(co_await HiveService::init());
    // 4. the preferences cache over the store registered by the platform start
    locator.registerSingleton<SharedPreferencesWithCache>(
        co_await SharedPreferencesWithCache::create(locator.get<PreferencesStore>()));
    // 5. LocaleNotifier (locale holder, given the preferences cache; reads the stored locale at once)
    locator.registerSingleton<LocaleNotifier>(
        std::make_shared<LocaleNotifier>(locator.get<SharedPreferencesWithCache>()));
    // 6. ThemeNotifier (theme holder, given the preferences cache; reads the stored mode at once)
    locator.registerSingleton<ThemeNotifier>(
        std::make_shared<ThemeNotifier>(locator.get<SharedPreferencesWithCache>()));
}

} // namespace korvane
