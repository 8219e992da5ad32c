#pragma once

#include "platform/file_sync/file_sync.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace korvane::test {

// Performs the system's steps and writes each one down ("flushFile a.new", "replaceFile a.new a",
// "flushFolder /path"), with the content a flushed file held at that moment. The step named
// `failing` gives false without doing anything.
class RecordingFileSync final : public FileSync {
public:
    bool flushFile(const QString& path, QString* error) override
    {
        if (!record(QStringLiteral("flushFile ") + QFileInfo(path).fileName(), error)) {
            return false;
        }
        QFile file(path);
        flushedContent = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return m_system.flushFile(path, error);
    }

    bool replaceFile(const QString& source, const QString& target, QString* error) override
    {
        return record(
                   QStringLiteral("replaceFile %1 %2").arg(QFileInfo(source).fileName(), QFileInfo(target).fileName()),
                   error)
            && m_system.replaceFile(source, target, error);
    }

    bool flushFolder(const QString& folder, QString* error) override
    {
        return record(QStringLiteral("flushFolder ") + folder, error) && m_system.flushFolder(folder, error);
    }

    QStringList steps;
    QByteArray flushedContent;
    QString failing; // "flushFile", "replaceFile" or "flushFolder"

private:
    bool record(const QString& step, QString* error)
    {
        steps << step;
        if (!failing.isEmpty() && step.startsWith(failing + u' ')) {
            *error = QStringLiteral("refused by the test");
            return false;
        }
        return true;
    }

    SystemFileSync m_system;
};

} // namespace korvane::test
