/*
 * Serves the about dialog's texts from build-time constants and passes the web address to the
 * launcher, turning a failed launch into a JavaScript error or a console warning.
 */
#include "app/pages/settings/about_info.h"

#include "korvane_build_info.h"

#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>

namespace korvane {

AboutInfo::AboutInfo(std::shared_ptr<UrlLauncher> launcher, QObject* parent)
    : QObject(parent)
    , m_launcher(std::move(launcher))
{
}

QString AboutInfo::productLine() const { return QStringLiteral("KORVANE ") + QStringLiteral(KORVANE_VERSION_TEXT); }

QString AboutInfo::email() const { return QStringLiteral(KORVANE_CONTACT_EMAIL); }

QString AboutInfo::webSite() const { return QStringLiteral(KORVANE_WEB_SITE); }

void AboutInfo::launchWebSite()
{
    try {
        m_launcher->launch(webSite());
    } catch (const UrlLaunchError& error) {
        // An engine is found only when this object is tied to one; used from plain C++, the error
        // goes to the log instead.
        if (QJSEngine* engine = qjsEngine(this)) {
            engine->throwError(QString::fromStdString(error.what()));
        } else {
            qWarning().noquote() << error.what();
        }
    }
}

} // namespace korvane
