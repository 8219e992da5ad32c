/*
 * Offers the steps for replacing a file so that the change outlasts a crash or power loss: flush a
 * file, rename it over another, flush a folder. replaceDurably() runs them in that order through
 * the FileSync interface, stops at the first failure and reports which step it was. SystemFileSync
 * carries them out with Windows or POSIX calls. Failures are told by the return value, with a text
 * for the caller if it passed a place for one.
 */
#include "platform/file_sync/file_sync.h"

#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvane {
namespace {

    void setError(QString* error, const QString& text)
    {
        // Callers that do not want the text may pass null.
        if (error != nullptr) {
            *error = text;
        }
    }

#ifdef _WIN32
    QString systemMessage(DWORD code)
    {
        wchar_t* buffer = nullptr;
        // Windows allocates the buffer itself, so it has to be given back with LocalFree(). A
        // length of 0 means that no message was found, and the bare code is shown instead.
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
            0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed()
                                  : QStringLiteral("error %1").arg(code);
        ::LocalFree(buffer);
        return text;
    }

    std::wstring nativePath(const QString& path)
    {
        return QFileInfo(path).absoluteFilePath().replace(u'/', u'\\').toStdWString();
    }
#else
    QString systemMessage(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

    // fsync of a file or folder opened read-only (fsync writes the inode's data, whichever
    // descriptor asks)
    bool syncPath(const QString& path, int flags, QString* error)
    {
        const QByteArray name = QFile::encodeName(path);
        int fd = -1;
        // A signal can interrupt open() or fsync() before it has done its work; EINTR therefore
        // means trying again, not failing.
        do {
            fd = ::open(name.constData(), flags | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            setError(error, QStringLiteral("cannot open %1: %2").arg(path, systemMessage(errno)));
            return false;
        }
        int result = 0;
        do {
            result = ::fsync(fd);
        } while (result != 0 && errno == EINTR);
        // Kept before close() can overwrite errno; it only has a meaning when result is not 0.
        const int code = errno;
        ::close(fd);
        if (result != 0) {
            setError(error, QStringLiteral("cannot flush %1: %2").arg(path, systemMessage(code)));
            return false;
        }
        return true;
    }
#endif

} // namespace

bool SystemFileSync::flushFile(const QString& path, QString* error)
{
#ifdef _WIN32
    // flushing needs write access; the file is shared so that an open reader does not stop it
    const HANDLE file = ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, systemMessage(::GetLastError())));
        return false;
    }
    const bool flushed = ::FlushFileBuffers(file) != FALSE;
    // Taken before CloseHandle() can change it, and used only when the flush failed.
    const DWORD code = ::GetLastError();
    ::CloseHandle(file);
    if (!flushed) {
        setError(error, QStringLiteral("cannot flush %1: %2").arg(path, systemMessage(code)));
    }
    return flushed;
#else
    return syncPath(path, O_RDONLY, error);
#endif
}

bool SystemFileSync::replaceFile(const QString& source, const QString& target, QString* error)
{
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING an existing target would make the move fail. Copying is
    // not allowed by the flags, so source and target must be on the same volume.
    if (!::MoveFileExW(nativePath(source).c_str(), nativePath(target).c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        setError(
            error, QStringLiteral("cannot rename %1 to %2: %3").arg(source, target, systemMessage(::GetLastError())));
        return false;
    }
    return true;
#else
    // rename() swaps an existing target in one step, so readers see either the old file or the new
    // one. It fails across file systems, so the copy belongs on the target's own.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(error, QStringLiteral("cannot rename %1 to %2: %3").arg(source, target, systemMessage(errno)));
        return false;
    }
    return true;
#endif
}

bool SystemFileSync::flushFolder(const QString& folder, QString* error)
{
#ifdef _WIN32
    // Nothing is left to do here, because replaceFile() already asks Windows to write the move
    // through to the disk.
    Q_UNUSED(folder);
    Q_UNUSED(error);
    return true;
#else
    // O_DIRECTORY makes the open fail if the path is not a folder.
    return syncPath(folder, O_RDONLY | O_DIRECTORY, error);
#endif
}

std::shared_ptr<FileSync> systemFileSync()
{
    // Created on the first call and then shared by all callers.
    static const auto sync = std::make_shared<SystemFileSync>();
    return sync;
}

ReplaceResult replaceDurably(FileSync& sync, const QString& copy, const QString& target, QString* error)
{
    // The copy's content must reach the disk before the rename does; otherwise a power loss could
    // leave the target's name on incomplete data. After this failure or the next one the target
    // has not been replaced.
    if (!sync.flushFile(copy, error)) {
        return ReplaceResult::copyNotFlushed;
    }
    if (!sync.replaceFile(copy, target, error)) {
        return ReplaceResult::notReplaced;
    }
    // The new name is an entry in the folder, which needs a flush of its own. On this failure the
    // target already has the new content, but the rename may not survive a power loss.
    if (!sync.flushFolder(QFileInfo(target).absolutePath(), error)) {
        return ReplaceResult::folderNotFlushed;
    }
    return ReplaceResult::replaced;
}

} // namespace korvane
