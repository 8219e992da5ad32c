#pragma once

#include "app/di/service_locator.h"
#include "platform/env/env_file.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace korvane {

struct CoreServicesOptions {
    // the environment file loaded at start
    QString environmentFile = EnvFile::assetPath;
};

// Start-up stage 1: crash reporting, the environment file, the local box store, the preferences
// cache, the locale and theme holders.
QCoro::Task<> initializeCoreServices(ServiceLocator& locator, CoreServicesOptions options = {});

// The crash reporter's start-up step: non-fatal reports go as JSON lines to
// "crash_reports.jsonl" in the application data folder.
QCoro::Task<> initializeCrashReporting();

// Loads the environment file into EnvFile::instance(); a missing or unreadable file is ignored.
void loadEnvironmentFile(const QString& path);

} // namespace korvane
