#include "tests/support/quick/window_driver.h"

#include "tests/support/spin.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QQmlProperty>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace korvane::test {

bool shown(QQuickItem* item) { return item->isVisible() && item->opacity() > 0; }

namespace {

    QQuickItem* findBelow(QQuickItem* item, const std::function<bool(QQuickItem*)>& wanted, bool visibleOnly)
    {
        if (item == nullptr || (visibleOnly && !shown(item))) {
            return nullptr;
        }
        if (wanted(item)) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findBelow(child, wanted, visibleOnly)) {
                return found;
            }
        }
        return nullptr;
    }

} // namespace

QQuickItem* WindowDriver::find(const QString& objectName, QQuickItem* from, bool visibleOnly) const
{
    return findBelow(
        from ? from : m_driven->contentItem(), [&](QQuickItem* item) { return item->objectName() == objectName; },
        visibleOnly);
}

QQuickItem* WindowDriver::findText(const QString& text, QQuickItem* from) const
{
    return findWhere(
        [&](QQuickItem* item) {
            const QVariant value = item->property("text");
            return value.typeId() == QMetaType::QString && value.toString().contains(text)
                && item->metaObject()->indexOfProperty("font") >= 0;
        },
        from);
}

QQuickItem* WindowDriver::findWhere(const std::function<bool(QQuickItem*)>& wanted, QQuickItem* from) const
{
    return findBelow(from ? from : m_driven->contentItem(), wanted, true);
}

bool WindowDriver::click(QQuickItem* item, QPoint at)
{
    if (!tap(item, at)) {
        return false;
    }
    settle();
    return true;
}

bool WindowDriver::tap(QQuickItem* item, QPoint at)
{
    if (item == nullptr || !shown(item)) {
        return false;
    }
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : QPointF(at);
    QPoint inWindow = item->mapToScene(local).toPoint();
    if (!QRect(QPoint(0, 0), m_driven->size()).contains(inWindow)) {
        // out of view: scrolled to first, as a user would
        scrollIntoView(item);
        inWindow = item->mapToScene(local).toPoint();
    }
    QTest::mouseClick(m_driven, Qt::LeftButton, Qt::NoModifier, inWindow);
    return true;
}

bool WindowDriver::scrollIntoView(QQuickItem* item)
{
    QQuickItem* flickable = item ? item->parentItem() : nullptr;
    while (flickable != nullptr && !flickable->inherits("QQuickFlickable")) {
        flickable = flickable->parentItem();
    }
    if (flickable == nullptr) {
        return false;
    }
    // below the view: align its bottom; above the view (or taller than it): align its top
    const qreal top = item->mapToItem(flickable, QPointF(0, 0)).y();
    qreal shift = 0;
    if (top + item->height() > flickable->height()) {
        shift = top + item->height() - flickable->height();
    }
    if (top - shift < 0) {
        shift = top;
    }
    const qreal contentY = flickable->property("contentY").toReal() + shift;
    // a list view's content height is an estimate from the items it has made: the item itself
    // shows how far the content reaches, so its own position is never clamped away
    const qreal lowest = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", std::clamp<qreal>(contentY, 0, std::max(lowest, contentY)));
    settle();
    return true;
}

void WindowDriver::drag(QQuickItem* from, QPointF to)
{
    const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
    QTest::mousePress(m_driven, Qt::LeftButton, Qt::NoModifier, start);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = QPointF(start) + (to - QPointF(start)) * (double(i) / steps);
        QTest::mouseMove(m_driven, at.toPoint());
    }
    QTest::mouseRelease(m_driven, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    settle();
}

void WindowDriver::type(const QString& text)
{
    // one key event per character, carrying its text (also outside Latin-1)
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_driven, &press);
        QCoreApplication::sendEvent(m_driven, &release);
    }
    settle();
}

void WindowDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_driven, key, modifiers);
    settle();
}

bool WindowDriver::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    return spinUntil(condition, limit);
}

namespace {

    // Whether this object is in the middle of moving something: a page stack switching pages, a
    // transition or a finite animation running, or a behavior whose property has not reached the
    // value it animates to. Endless animations (busy indicators) never end and do not count.
    bool animating(const QObject* object)
    {
        if (object->inherits("QQuickStackView")) {
            return object->property("busy").toBool();
        }
        if (object->inherits("QQuickTransition")) {
            return object->property("running").toBool();
        }
        if (object->inherits("QQuickAbstractAnimation")) {
            const int loops = object->property("loops").toInt();
            return object->property("running").toBool() && !object->property("paused").toBool() && loops > 0;
        }
        if (object->inherits("QQuickBehavior")) {
            // the value the behavior animates to (none before its first change), in the property's type
            const QQmlProperty target = object->property("targetProperty").value<QQmlProperty>();
            QVariant goal = object->property("targetValue");
            if (!object->property("enabled").toBool() || !target.isValid() || !goal.isValid()
                || !goal.convert(target.propertyMetaType())) {
                return false;
            }
            return target.read() != goal;
        }
        return false;
    }

    // Whether anything in the object's tree animates: its QObject children and, for an item, its child
    // items (items a view made need not be QObject children of it).
    bool anyAnimating(QObject* object, QSet<QObject*>& seen)
    {
        if (object == nullptr || seen.contains(object)) {
            return false;
        }
        seen.insert(object);
        if (animating(object)) {
            return true;
        }
        for (QObject* child : object->children()) {
            if (anyAnimating(child, seen)) {
                return true;
            }
        }
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) {
                if (anyAnimating(child, seen)) {
                    return true;
                }
            }
        }
        return false;
    }

} // namespace

bool WindowDriver::animating() const
{
    QSet<QObject*> seen;
    return anyAnimating(m_driven, seen) || anyAnimating(m_driven->contentItem(), seen);
}

void WindowDriver::settle(std::chrono::milliseconds limit)
{
    // what the last input queued, then every page switch, transition and animation it started
    drainEvents();
    spinUntil([this] { return !animating(); }, limit);
    // and a frame with what they left, so that the items' geometry is polished
    if (m_driven->isExposed()) {
        bool rendered = false;
        QObject waiting;
        QObject::connect(m_driven, &QQuickWindow::frameSwapped, &waiting, [&rendered] { rendered = true; });
        m_driven->update();
        spinUntil([&rendered] { return rendered; }, limit);
    }
    drainEvents();
}

QString WindowDriver::screenshot(const QString& suite, const QString& name, std::chrono::milliseconds settleLimit)
{
    QString folder = qEnvironmentVariable("KORVANE_TEST_ARTIFACTS");
    if (folder.isEmpty()) {
#ifdef KORVANE_BUILD_DIR
        folder = QStringLiteral(KORVANE_BUILD_DIR "/artifacts");
#else
        folder = QDir::temp().filePath(QStringLiteral("korvane-artifacts"));
#endif
    }
    const QDir dir(QDir(folder).filePath(suite));
    if (!QDir().mkpath(dir.path())) {
        return {};
    }
    settle(settleLimit);
    const QImage image = m_driven->grabWindow();
    if (image.isNull()) {
        return {};
    }
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

} // namespace korvane::test
