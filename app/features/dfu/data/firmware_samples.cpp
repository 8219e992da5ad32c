/*
 * Copies the sample files built into the application's resources to a folder on disk, one by one.
 * A file is written only when its content on disk differs, and the first failure ends the copying
 * with an empty result.
 */
#include "app/features/dfu/data/firmware_samples.h"

#include "platform/app_dirs/app_dirs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace korvane {

namespace {

    QByteArray contentsOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

} // namespace

QString writeFirmwareSamples(const QString& folder)
{
    const QDir samples(QString::fromLatin1(kFirmwareSamplesResource));
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qWarning().noquote() << QStringLiteral("The firmware samples' folder \"%1\" cannot be made").arg(folder);
        return {};
    }
    for (const QString& name : samples.entryList(QDir::Files)) {
        const QByteArray sample = contentsOf(samples.filePath(name));
        const QString target = QDir(folder).filePath(name);
        // The existence test matters because contentsOf gives an empty array for a missing file
        // too, which would pass for an empty sample.
        if (QFile::exists(target) && contentsOf(target) == sample) {
            continue;
        }
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed
        // write leaves the previous file as it was.
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(sample) != sample.size() || !file.commit()) {
            qWarning().noquote()
                << QStringLiteral("The firmware sample \"%1\" cannot be written: %2").arg(target, file.errorString());
            // Samples written before the failure stay in the folder.
            return {};
        }
    }
    return folder;
}

QString firmwareSamplesFolder()
{
    const QString data = appdirs::roamingApplicationDataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("firmware_samples"));
}

} // namespace korvane
