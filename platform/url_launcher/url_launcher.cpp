/*
 * Opens an address through the desktop services after refusing one that fails strict parsing or
 * has no scheme.
 */
#include "platform/url_launcher/url_launcher.h"

#include <QDesktopServices>

namespace korvane {

void UrlLauncher::launch(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || !openUrl(parsed)) {
        throw UrlLaunchError(url);
    }
}

bool DesktopUrlLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace korvane
