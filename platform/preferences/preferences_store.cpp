/*
 * Keeps preferences as one JSON object in memory, loaded from the file at the first access. Reads
 * look only at that object; a write changes it, then serializes all of it to a copy beside the
 * file and lets replaceDurably swap the copy in. Reads and writes both go through contents(),
 * which must have run before m_contents is changed. There is no locking here, so concurrent calls
 * need outside synchronization.
 */
#include "platform/preferences/preferences_store.h"

#include "platform/app_dirs/app_dirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace korvane {
namespace {

    const QString noFolderText = QStringLiteral("Unable to determine where to write preferences.");
    const QString saveErrorText = QStringLiteral("Error saving preferences to disk: ");

} // namespace

JsonFilePreferencesStore::JsonFilePreferencesStore(QString filePath, std::shared_ptr<FileSync> sync)
    : m_filePath(std::move(filePath))
    , m_sync(std::move(sync))
{
}

std::shared_ptr<JsonFilePreferencesStore> JsonFilePreferencesStore::inApplicationDataFolder()
{
    const QString folder = appdirs::roamingApplicationDataFolder();
    // An empty path is passed on rather than a bare file name, which would resolve against the
    // current directory.
    return std::make_shared<JsonFilePreferencesStore>(folder.isEmpty() ? QString() : QDir(folder).filePath(fileName));
}

const QJsonObject& JsonFilePreferencesStore::contents()
{
    if (m_loaded) {
        return m_contents;
    }
    // Set before the attempt, so the file is read once whatever the outcome, and later changes to
    // it by others are not seen.
    m_loaded = true;
    if (m_filePath.isEmpty()) {
        return m_contents;
    }
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return m_contents;
    }
    const QByteArray bytes = file.readAll();
    // A file with nothing but whitespace counts as empty, not as unreadable, so no copy of it is
    // kept aside.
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
    // A missing key gives an undefined value, which fails the type test just as another type does.
    // The key "theme" is looked up as "korvane.theme".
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

// Nothing is awaited: the disk work runs on the calling thread and is finished when the task is
// returned. setBool behaves the same way.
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
    // Cleared so that later writes do not replace the kept copy with a file this store wrote
    // itself.
    m_unreadableFileFound = false;
    const QString copy = m_filePath + QStringLiteral(".unreadable");
    // QFile::copy refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(m_filePath, copy)) {
        qWarning().noquote() << "Could not keep a copy of the unreadable preferences file at" << copy;
    }
}

bool JsonFilePreferencesStore::write(const QString& key, const QJsonValue& value)
{
    // kept in memory even when the file cannot be written, so a later write still saves it
    contents();
    // contents() has to come before this insert: a load afterwards would assign over m_contents
    // and lose the new value.
    m_contents.insert(keyPrefix + key, value);
    if (m_filePath.isEmpty()) {
        qWarning().noquote() << noFolderText;
        return false;
    }
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
#ifdef Q_OS_WIN
        // Applies only when the folder is missing: a path of 261 or more characters is not created
        // and the write fails.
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
    // the new contents go to a copy beside the file that replaces it only when complete and on
    // disk (a leftover copy of an interrupted write is overwritten by the next one)
    const QString copyPath = m_filePath + QStringLiteral(".new");
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qWarning().noquote() << saveErrorText + copy.errorString();
        return false;
    }
    const QByteArray bytes = QJsonDocument(m_contents).toJson(QJsonDocument::Compact);
    const bool written = copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();
    // The error is read after close() because closing can fail too. A short write may leave no
    // error code, hence the general text below.
    if (!written || copy.error() != QFileDevice::NoError) {
        const QString reason = copy.error() == QFileDevice::NoError
            ? QStringLiteral("the file could not be written completely")
            : copy.errorString();
        QFile::remove(copyPath);
        qWarning().noquote() << saveErrorText + reason;
        return false;
    }
    QString error;
    switch (replaceDurably(*m_sync, copyPath, m_filePath, &error)) {
    case ReplaceResult::replaced:
        return true;
    case ReplaceResult::folderNotFlushed:
        // the new file is in place and whole; only the folder entry may not be on disk yet
        qWarning().noquote() << "Preferences saved, but" << error;
        return true;
    case ReplaceResult::copyNotFlushed:
    case ReplaceResult::notReplaced:
        break;
    }
    // Reached only when the swap failed; the copy is removed, while the value stays in m_contents
    // for the next write.
    QFile::remove(copyPath);
    qWarning().noquote() << saveErrorText + error;
    return false;
}

} // namespace korvane
