#pragma once

// What the benchmarks that start the application share: a data folder of a returning user.
#include "app/routes.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/preferences/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace korvane::bench {

// A data folder in which the intro is done: the application opens on the home page.
inline bool prepareReturningUser(const QString& dataDir)
{
    qputenv(appdirs::dataDirVariable, dataDir.toLocal8Bit());
    const QString folder = appdirs::roamingApplicationDataFolder();
    qunsetenv(appdirs::dataDirVariable);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    QFile preferences(QDir(folder).filePath(JsonFilePreferencesStore::fileName));
    if (!preferences.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QJsonObject contents{{JsonFilePreferencesStore::keyPrefix + firstLaunchPreference, false}};
    return preferences.write(QJsonDocument(contents).toJson()) > 0;
}

} // namespace korvane::bench
