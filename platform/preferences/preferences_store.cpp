#include "platform/preferences/preferences_store.h"

#include "platform/app_dirs/app_dirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace korvane {
namespace {

    const QString noFolderText = QStringLiteral("Unable to determine where to write preferences.");
    const QString saveErrorText = QStringLiteral("Error saving preferences to disk: ");

} // namespace

JsonFilePreferencesStore::JsonFilePreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

std::shared_ptr<JsonFilePreferencesStore> JsonFilePreferencesStore::inApplicationDataFolder()
{
    const QString folder = appdirs::roamingApplicationDataFolder();
    return std::make_shared<JsonFilePreferencesStore>(folder.isEmpty() ? QString() : QDir(folder).filePath(fileName));
}

const QJsonObject& JsonFilePreferencesStore::contents()
{
    if (m_loaded) {
        return m_contents;
    }
    m_loaded = true;
    if (m_filePath.isEmpty()) {
        return m_contents;
    }
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return m_contents;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        return m_contents;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // counts as no preferences; the file is kept aside before it is first rewritten
        qWarning().noquote() << "Preferences file" << m_filePath
                             << "does not hold a JSON object; starting without preferences";
        m_unreadableFileFound = true;
        return m_contents;
    }
    m_contents = document.object();
    return m_contents;
}

std::optional<QString> JsonFilePreferencesStore::getString(const QString& key)
{
    const QJsonValue value = contents().value(keyPrefix + key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> JsonFilePreferencesStore::getBool(const QString& key)
{
    const QJsonValue value = contents().value(keyPrefix + key);
    if (!value.isBool()) {
        return std::nullopt;
    }
    return value.toBool();
}

QCoro::Task<bool> JsonFilePreferencesStore::setString(const QString& key, QString value)
{
    co_return write(key, QJsonValue(value));
}

QCoro::Task<bool> JsonFilePreferencesStore::setBool(const QString& key, bool value)
{
    co_return write(key, QJsonValue(value));
}

void JsonFilePreferencesStore::keepUnreadableFile()
{
    if (!m_unreadableFileFound) {
        return;
    }
    m_unreadableFileFound = false;
    const QString copy = m_filePath + QStringLiteral(".unreadable");
    QFile::remove(copy);
    if (!QFile::copy(m_filePath, copy)) {
        qWarning().noquote() << "Could not keep a copy of the unreadable preferences file at" << copy;
    }
}

bool JsonFilePreferencesStore::write(const QString& key, const QJsonValue& value)
{
    // kept in memory even when the file cannot be written, so a later write still saves it
    contents();
    m_contents.insert(keyPrefix + key, value);
    if (m_filePath.isEmpty()) {
        qWarning().noquote() << noFolderText;
        return false;
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
#ifdef Q_OS_WIN
        const bool mayCreate = folder.size() < 261;
#else
        const bool mayCreate = true;
#endif
        if (!mayCreate || !QDir().mkpath(folder)) {
            qWarning().noquote() << saveErrorText + QStringLiteral("cannot create the folder ") + folder;
            return false;
        }
    }
    keepUnreadableFile();
    // the new contents go to a temporary file that replaces the old one only when complete
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qWarning().noquote() << saveErrorText + file.errorString();
        return false;
    }
    const QByteArray bytes = QJsonDocument(m_contents).toJson(QJsonDocument::Compact);
    // unbuffered, and flushed before committing: a commit does not notice a failing final flush
    // and would put a truncated file in place
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        const QString reason = file.error() == QFileDevice::NoError
            ? QStringLiteral("the file could not be written completely")
            : file.errorString();
        file.cancelWriting();
        qWarning().noquote() << saveErrorText + reason;
        return false;
    }
    return true;
}

} // namespace korvane
