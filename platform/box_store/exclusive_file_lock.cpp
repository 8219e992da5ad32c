// POSIX back end of ExclusiveFileLock; the Windows one is in win32/.
#ifndef _WIN32

#include "platform/box_store/exclusive_file_lock.h"

#include "platform/box_store/box_errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane::boxstore {

// Defined only here, so the header needs no POSIX types. A null m_handle, not an fd of -1, marks a
// lock that has been released.
struct ExclusiveFileLock::Handle {
    int fd = -1;
};

namespace {

    // Callers pass a saved error number, or errno itself, before another system call can change
    // it.
    QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

    // The holder before us may have deleted the file between our open and our lock; a lock on a
    // deleted file protects nothing, so the path must still name the file we locked.
    bool stillNamesLockedFile(int fd, const QByteArray& path)
    {
        // Device and inode number together identify a file. If the path was deleted and made anew
        // by another process, the inodes differ; if it was only deleted, stat() fails, and both
        // cases count as no match.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0) {
            return false;
        }
        return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

} // namespace

std::unique_ptr<ExclusiveFileLock> ExclusiveFileLock::tryAcquire(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Each round opens the path afresh, because a lock won on a deleted file has to be dropped and
    // taken again on whatever the path names now. Five lost rounds in a row end in the exception
    // below.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw BoxStoreError(QStringLiteral("Could not open the lock file %1: %2").arg(path, systemError(errno)));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved before close(), which may overwrite errno. EWOULDBLOCK means that another open
            // of the file holds the lock, which is an expected outcome and not an error.
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return nullptr;
            }
            throw BoxStoreError(QStringLiteral("Could not lock the file %1: %2").arg(path, systemError(error)));
        }
        if (stillNamesLockedFile(fd, encoded)) {
            auto handle = std::make_unique<Handle>();
            handle->fd = fd;
            return std::unique_ptr<ExclusiveFileLock>(new ExclusiveFileLock(path, std::move(handle)));
        }
        ::close(fd);
    }
    throw BoxStoreError(QStringLiteral("Could not lock the file %1: it keeps being replaced.").arg(path));
}

ExclusiveFileLock::ExclusiveFileLock(QString path, std::unique_ptr<Handle> handle)
    : m_path(std::move(path))
    , m_handle(std::move(handle))
{
}

ExclusiveFileLock::~ExclusiveFileLock() { release(); }

void ExclusiveFileLock::replaceContent(const QByteArray& content)
{
    if (!m_handle) {
        throw BoxStoreError(QStringLiteral("The lock on %1 has been released.").arg(m_path));
    }
    // Emptied first so that shorter content leaves no tail of the old text behind. When this
    // method throws, the file may be empty or partly written, and the lock is still held.
    if (::ftruncate(m_handle->fd, 0) != 0) {
        throw BoxStoreError(QStringLiteral("Could not write the lock file %1: %2").arg(m_path, systemError(errno)));
    }
    qsizetype written = 0;
    while (written < content.size()) {
        // pwrite() may take fewer bytes than offered, so the loop goes on from the count reached:
        // with 10 bytes of which 4 were written, the next call offers 6 at offset 4. Empty content
        // skips the loop.
        const ssize_t n = ::pwrite(
            m_handle->fd, content.constData() + written, static_cast<size_t>(content.size() - written), written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw BoxStoreError(QStringLiteral("Could not write the lock file %1: %2").arg(m_path, systemError(errno)));
        }
        written += n;
    }
}

void ExclusiveFileLock::removeFileAndRelease()
{
    // After a release the path may already belong to another holder, so it is deleted only while
    // the lock is still ours. A process that opened the old file meanwhile notices through
    // stillNamesLockedFile() and retries.
    if (m_handle) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    release();
}

void ExclusiveFileLock::release()
{
    // Makes a second call harmless, as when the destructor runs after removeFileAndRelease().
    if (!m_handle) {
        return;
    }
    ::flock(m_handle->fd, LOCK_UN);
    ::close(m_handle->fd);
    m_handle.reset();
}

} // namespace korvane::boxstore

#endif
