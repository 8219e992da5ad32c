#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace korvane {

// Raised when the system could not open an address.
class UrlLaunchError : public std::runtime_error {
public:
    explicit UrlLaunchError(const QString& url)
        : std::runtime_error(("Could not launch " + url).toStdString())
    {
    }
};

// Hands addresses to the system: web addresses to the default browser, mail addresses to the
// mail program.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the system took the address.
    virtual bool openUrl(const QUrl& url) = 0;

    // Opens `url`; throws UrlLaunchError ("Could not launch " + url) when the system refuses it.
    void launch(const QString& url);
};

// The system's handlers, through the desktop services of the toolkit.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace korvane
