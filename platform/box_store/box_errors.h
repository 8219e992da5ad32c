#pragma once

#include <QString>

#include <stdexcept>

namespace korvane::boxstore {

// Base of every error of the box store: unreadable files, failed writes, a box in use.
class BoxStoreError : public std::runtime_error {
public:
    explicit BoxStoreError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// The bytes ran out while a key, a value or a record was being read.
class BoxRangeError : public BoxStoreError {
public:
    BoxRangeError()
        : BoxStoreError(QStringLiteral("Not enough bytes available."))
    {
    }
};

// The box's lock is held by another process (or another open of the same box).
class BoxLockedError : public BoxStoreError {
public:
    BoxLockedError(const QString& boxName, const QString& lockFilePath)
        : BoxStoreError(QStringLiteral("The box \"%1\" is already open in another process (lock file %2).")
                            .arg(boxName, lockFilePath))
        , m_lockFilePath(lockFilePath)
    {
    }
    const QString& lockFilePath() const { return m_lockFilePath; }

private:
    QString m_lockFilePath;
};

} // namespace korvane::boxstore
