#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace korvane {

// The firmware file could not be read.
class FirmwareFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits `bytes` into consecutive slices of `chunkSize` bytes (the last one may be shorter).
// Empty input gives an empty list.
QList<QByteArray> splitIntoChunks(const QByteArray& bytes, int chunkSize);

// A source of firmware chunks.
class FirmwareSource {
public:
    virtual ~FirmwareSource() = default;
    virtual QList<QByteArray> getFirmwareChunks(int chunkSize) const = 0;
};

// Firmware read completely from a file. Throws FirmwareFileError when the file cannot be read.
class FileFirmwareSource final : public FirmwareSource {
public:
    explicit FileFirmwareSource(QString path)
        : m_path(std::move(path))
    {
    }
    const QString& path() const { return m_path; }
    QList<QByteArray> getFirmwareChunks(int chunkSize) const override;

private:
    QString m_path;
};

} // namespace korvane
