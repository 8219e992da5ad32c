#pragma once

// What the benchmarks that start the application share: a data folder of a returning user and the
// process environment of a run.
#include "app/routes.h"
#include "platform/app_dirs/app_dirs.h"
#include "platform/preferences/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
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

// The environment of an application process over `dataDir` with the given logging rules; without
// a display (and no platform chosen) the process runs offscreen.
inline QProcessEnvironment applicationEnvironment(const QString& dataDir, const QString& loggingRules)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(appdirs::dataDirVariable), dataDir);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return environment;
}

} // namespace korvane::bench
