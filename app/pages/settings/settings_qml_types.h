#pragma once

#include "app/pages/settings/about_info.h"

#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace korvane {

// The settings page's QML singleton `AboutInfo` (module Korvane.Pages). Its launcher is the
// UrlLauncher of `sl` when one is registered there, the desktop's otherwise.
struct AboutInfoForeign {
    Q_GADGET
    QML_FOREIGN(korvane::AboutInfo)
    QML_NAMED_ELEMENT(AboutInfo)
    QML_SINGLETON
public:
    static AboutInfo* create(QQmlEngine*, QJSEngine*);
};

} // namespace korvane
