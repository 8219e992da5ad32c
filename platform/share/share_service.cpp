/*
 * Shares files by putting them on the clipboard and opening the first one's folder; the factory
 * picks this or the Windows service at compile time.
 */
#include "platform/share/share_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#ifdef Q_OS_WIN
#include "platform/share/win32/windows_share_service.h"
#endif

namespace korvane {

void ClipboardShareService::shareFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    // All paths are checked before the clipboard is touched, so one missing file leaves its
    // contents as they were.
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) {
            throw ShareError(("Nothing to share: no file " + path).toStdString());
        }
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        throw ShareError("No clipboard to share through");
    }
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    mime->setUrls(urls);
    // Only the first file is tried as an image; one that does not decode leaves just the file
    // addresses.
    const QImage image(paths.first());
    if (!image.isNull()) {
        mime->setImageData(image);
    }
    // The clipboard takes ownership of mime, so it must not be deleted here.
    clipboard->setMimeData(mime);
    // the folder that holds the file, in the file manager
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

std::shared_ptr<ShareService> createPlatformShareService()
{
#ifdef Q_OS_WIN
    return std::make_shared<WindowsShareService>();
#else
    return std::make_shared<ClipboardShareService>();
#endif
}

} // namespace korvane
