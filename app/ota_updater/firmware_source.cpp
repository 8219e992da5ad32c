/*
 * Loads a firmware image from disk in one go and cuts it into pieces for the upload. A failed open
 * and a failed read both end in an exception with the path and the system's error text.
 */
#include "app/ota_updater/firmware_source.h"

#include <QFile>

namespace korvane {

QList<QByteArray> splitIntoChunks(const QByteArray& bytes, int chunkSize)
{
    if (chunkSize <= 0) {
        throw std::invalid_argument("chunk size must be positive");
    }
    QList<QByteArray> chunks;
    // Rounds up: 250 bytes in chunks of 100 need (250 + 99) / 100 = 3 entries, of 100, 100 and 50
    // bytes.
    chunks.reserve((bytes.size() + chunkSize - 1) / chunkSize);
    for (qsizetype offset = 0; offset < bytes.size(); offset += chunkSize) {
        chunks.append(QByteArray(bytes.constData() + offset, std::min<qsizetype>(chunkSize, bytes.size() - offset)));
    }
    return chunks;
}

QList<QByteArray> FileFirmwareSource::getFirmwareChunks(int chunkSize) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FirmwareFileError(
            QStringLiteral("Cannot read firmware file \"%1\": %2").arg(m_path, file.errorString()).toStdString());
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading breaks off, so only this check keeps a
    // truncated image from being chunked.
    if (file.error() != QFileDevice::NoError) {
        throw FirmwareFileError(
            QStringLiteral("Cannot read firmware file \"%1\": %2").arg(m_path, file.errorString()).toStdString());
    }
    return splitIntoChunks(bytes, chunkSize);
}

} // namespace korvane
