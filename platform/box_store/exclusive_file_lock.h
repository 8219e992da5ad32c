#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace korvane::boxstore {

// An exclusive lock of the operating system on one file (flock on POSIX systems, LockFileEx on
// Windows), held for as long as the object lives. Other processes, and other opens of the same
// file in this process, cannot take it meanwhile.
class ExclusiveFileLock {
public:
    // Opens the file at `path` (creating it when missing, keeping its content) and takes the
    // lock without waiting. Gives nullptr when the lock is held elsewhere; throws BoxStoreError
    // when the file cannot be opened or locked for any other reason.
    static std::unique_ptr<ExclusiveFileLock> tryAcquire(const QString& path);

    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    const QString& path() const { return m_path; }

    // Replaces the whole content of the locked file and hands it to the operating system.
    // Throws BoxStoreError when the write fails.
    void replaceContent(const QByteArray& content);

    // Deletes the file while still holding the lock, then releases it.
    void removeFileAndRelease();

private:
    struct Handle;
    ExclusiveFileLock(QString path, std::unique_ptr<Handle> handle);
    void release();

    QString m_path;
    std::unique_ptr<Handle> m_handle;
};

} // namespace korvane::boxstore
