#pragma once

#include "platform/file_sync/file_sync.h"

#include <QJsonObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace korvane {

// Keeps the application's preferences: text and boolean values under text keys.
// Reads are synchronous; writes give the store's success flag.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // The stored value, or absent when the key is missing or holds another type.
    virtual std::optional<QString> getString(const QString& key) = 0;
    virtual std::optional<bool> getBool(const QString& key) = 0;

    virtual QCoro::Task<bool> setString(const QString& key, QString value) = 0;
    virtual QCoro::Task<bool> setBool(const QString& key, bool value) = 0;
};

// All preferences in one JSON object in one file, each member named by a fixed prefix followed
// by the key. The file is read once, at the first access; a missing or empty file, or one that
// does not hold a JSON object, counts as no preferences. Every change rewrites the whole file
// (members of other writers are kept), atomically and durably: the new file reaches the disk
// before it replaces the old one, so a failed write or a power cut leaves the previous file.
class JsonFilePreferencesStore final : public PreferencesStore {
public:
    static inline const QString keyPrefix = QStringLiteral("korvane.");
    static inline const QString fileName = QStringLiteral("shared_preferences.json");

    // `filePath` empty: no folder could be determined; every write then fails.
    explicit JsonFilePreferencesStore(QString filePath, std::shared_ptr<FileSync> sync = systemFileSync());

    // The store over `fileName` in the roaming application-data folder.
    static std::shared_ptr<JsonFilePreferencesStore> inApplicationDataFolder();

    std::optional<QString> getString(const QString& key) override;
    std::optional<bool> getBool(const QString& key) override;
    QCoro::Task<bool> setString(const QString& key, QString value) override;
    QCoro::Task<bool> setBool(const QString& key, bool value) override;

    const QString& filePath() const { return m_filePath; }

private:
    const QJsonObject& contents();
    bool write(const QString& key, const QJsonValue& value);
    void keepUnreadableFile();

    QString m_filePath;
    std::shared_ptr<FileSync> m_sync;
    bool m_loaded = false;
    bool m_unreadableFileFound = false;
    QJsonObject m_contents;
};

} // namespace korvane
