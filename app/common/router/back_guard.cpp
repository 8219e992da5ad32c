#include "app/common/router/back_guard.h"

#include <QList>
#include <QQuickItem>

namespace korvane {

namespace {

    // the live guards in the order they were made (all on the UI thread)
    QList<BackGuard*>& guards()
    {
        static QList<BackGuard*> list;
        return list;
    }

} // namespace

BackGuard::BackGuard(QObject* parent)
    : QObject(parent)
{
    guards().append(this);
}

BackGuard::~BackGuard() { guards().removeOne(this); }

void BackGuard::setEnabled(bool enabled)
{
    if (m_enabled != enabled) {
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }
}

bool BackGuard::takesBack() const
{
    if (!m_enabled) {
        return false;
    }
    // a guard of a page that is not shown (a page under the top one) takes nothing
    const auto* item = qobject_cast<const QQuickItem*>(parent());
    return !item || item->isVisible();
}

bool BackGuard::takeBack()
{
    const QList<BackGuard*> live = guards();
    for (auto it = live.crbegin(); it != live.crend(); ++it) {
        if ((*it)->takesBack()) {
            Q_EMIT(*it)->backRequested();
            return true;
        }
    }
    return false;
}

} // namespace korvane
