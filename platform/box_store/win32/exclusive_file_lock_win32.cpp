// Windows back end of ExclusiveFileLock: LockFileEx on the whole file.
#include "platform/box_store/exclusive_file_lock.h"

#include "platform/box_store/box_errors.h"

#include <windows.h>

namespace korvane::boxstore {

// The open file whose byte range is locked. As m_handle it exists only while the lock is held;
// release() resets it.
struct ExclusiveFileLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

    QString systemError(DWORD error)
    {
        wchar_t* text = nullptr;
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER Windows allocates the text and stores its address in
        // `text`, hence the cast of a pointer to a pointer. If there is no message for the code,
        // `text` stays null and the number is given in decimal digits.
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        const QString message = text ? QString::fromWCharArray(text).trimmed() : QString::number(error);
        LocalFree(text);
        return message;
    }

} // namespace

std::unique_ptr<ExclusiveFileLock> ExclusiveFileLock::tryAcquire(const QString& path)
{
    const std::wstring native = path.toStdWString();
    // OPEN_ALWAYS keeps the content of an existing file. Sharing everything lets a second opener
    // get as far as LockFileEx, which decides who holds the lock, and sharing deletion lets
    // removeFileAndRelease() delete the file while this handle is open.
    HANDLE file = CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
            // a holder is just deleting the file: it is still in use
            return nullptr;
        }
        throw BoxStoreError(QStringLiteral("Could not open the lock file %1: %2").arg(path, systemError(error)));
    }
    // The zeroed OVERLAPPED sets the start of the range to offset 0, and the two MAXDWORD halves
    // give the largest 64-bit length, so the range covers the file however it grows. release()
    // must unlock exactly the same range.
    OVERLAPPED whole{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        // Read before CloseHandle(), which may change the last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            return nullptr;
        }
        throw BoxStoreError(QStringLiteral("Could not lock the file %1: %2").arg(path, systemError(error)));
    }
    auto handle = std::make_unique<Handle>();
    handle->file = file;
    return std::unique_ptr<ExclusiveFileLock>(new ExclusiveFileLock(path, std::move(handle)));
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
    LARGE_INTEGER start{};
    DWORD written = 0;
    // The order matters: SetEndOfFile() cuts the file at the current position, so the pointer goes
    // to 0 first, and the write then starts there too. The chain stops at the first step that
    // fails, and a short write counts as a failure.
    if (!SetFilePointerEx(m_handle->file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(m_handle->file)
        || !WriteFile(m_handle->file, content.constData(), static_cast<DWORD>(content.size()), &written, nullptr)
        || written != static_cast<DWORD>(content.size()) || !FlushFileBuffers(m_handle->file)) {
        throw BoxStoreError(
            QStringLiteral("Could not write the lock file %1: %2").arg(m_path, systemError(GetLastError())));
    }
}

void ExclusiveFileLock::removeFileAndRelease()
{
    // Skipped once released, since the path may by then name a file that someone else has locked.
    if (m_handle) {
        DeleteFileW(m_path.toStdWString().c_str()); // done when the handle closes
    }
    release();
}

void ExclusiveFileLock::release()
{
    // The destructor also comes through here, so a lock already given up must be left alone.
    if (!m_handle) {
        return;
    }
    OVERLAPPED whole{};
    UnlockFileEx(m_handle->file, 0, MAXDWORD, MAXDWORD, &whole);
    CloseHandle(m_handle->file);
    m_handle.reset();
}

} // namespace korvane::boxstore
