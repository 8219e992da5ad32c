#pragma once

#include "platform/url_launcher/url_launcher.h"

#include <QObject>
#include <QString>

#include <memory>

namespace korvane {

// What the about dialog shows (QML singleton `AboutInfo`): the product line, the maker's
// contacts, and the way to the maker's web site.
class AboutInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString productLine READ productLine CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString webSite READ webSite CONSTANT)
    Q_PROPERTY(QString logo READ logo CONSTANT)

public:
    explicit AboutInfo(std::shared_ptr<UrlLauncher> launcher, QObject* parent = nullptr);

    // "KORVANE 5.2.3"
    QString productLine() const;
    QString email() const;
    QString webSite() const;
    // the logo image of the dialog
    QString logo() const { return QStringLiteral("qrc:/assets/images/korvane_logo.png"); }

    // Opens the web site in the default browser. When the system refuses it, raises the error
    // "Could not launch " + address to the calling view (nothing is shown to the user).
    Q_INVOKABLE void launchWebSite();

private:
    std::shared_ptr<UrlLauncher> m_launcher;
};

} // namespace korvane
