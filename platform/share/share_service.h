#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace korvane {

// Raised when the system could not take the files to share.
class ShareError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Hands files to the system's share facility.
class ShareService {
public:
    virtual ~ShareService() = default;
    // Shares the files (no text, no subject); throws ShareError when nothing could be shared.
    virtual void shareFiles(const QStringList& paths) = 0;
};

// Without a share dialog: an image file goes on the clipboard as an image (any other file as its
// address), and the file is shown in the file manager.
class ClipboardShareService final : public ShareService {
public:
    void shareFiles(const QStringList& paths) override;
};

// The system's share facility: the share dialog on Windows (WindowsShareService), the clipboard
// and the file manager elsewhere.
std::shared_ptr<ShareService> createPlatformShareService();

} // namespace korvane
