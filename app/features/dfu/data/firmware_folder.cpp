/*
 * Finds the folder a file dialog starts in by trying memory, then the preferences, then the
 * fallback function. A picked file's folder goes to memory at once and to the preferences in the
 * background.
 */
#include "app/features/dfu/data/firmware_folder.h"

#include <QDebug>
#include <QFileInfo>

namespace korvane {

namespace {

    // Takes its arguments by value because the caller drops the task without awaiting it, so the
    // coroutine must own them. For the same reason failures are logged here and go no further.
    QCoro::Task<> storeDetached(std::shared_ptr<SharedPreferencesWithCache> preferences, QString key, QString value)
    {
        try {
            if (!co_await preferences->setString(key, value)) {
                qDebug().noquote() << QStringLiteral("The firmware folder was not stored");
            }
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("The firmware folder was not stored: %1").arg(error.what());
        }
    }

} // namespace

QString FirmwareFolder::startFolder()
{
    QString last = m_last;
    if (last.isEmpty() && m_preferences) {
        last = m_preferences->getString(preferenceKey).value_or(QString());
    }
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    return m_firstFolder ? m_firstFolder() : QString();
}

void FirmwareFolder::remember(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // After a restart m_last is empty, so the first pick is stored even if the preferences already
    // hold that folder.
    if (folder.isEmpty() || folder == m_last) {
        return;
    }
    m_last = folder;
    if (m_preferences) {
        storeDetached(m_preferences, preferenceKey, folder);
    }
}

} // namespace korvane
