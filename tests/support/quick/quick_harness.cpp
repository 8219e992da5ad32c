#include "tests/support/quick/quick_harness.h"

#include "app/startup/qml_types.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <QTimer>

#include <QtQml/qqml.h>

namespace korvane::test {

QuickHarness::QuickHarness(QSize size)
{
    registerQmlTypes();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setTitle(QStringLiteral("korvane"));
    m_window->resize(size);
    m_engine = std::make_unique<QQmlEngine>();
    addApplicationImportPaths(*m_engine);
    m_window->show();
}

QuickHarness::~QuickHarness()
{
    delete m_root;
    m_root = nullptr;
    m_engine.reset();
    m_window.reset();
}

QUrl QuickHarness::appQml(const QString& relativePath)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Korvane/") + relativePath);
}

void QuickHarness::attach(QObject* made)
{
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
        m_errors += QStringLiteral("the component's root is not an item\n");
        delete made;
        return;
    }
    delete m_root;
    m_root = item;
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->contentItem()->size());
    QObject::connect(m_window->contentItem(), &QQuickItem::widthChanged, item,
                     [this, item] { item->setWidth(m_window->contentItem()->width()); });
    QObject::connect(m_window->contentItem(), &QQuickItem::heightChanged, item,
                     [this, item] { item->setHeight(m_window->contentItem()->height()); });
    item->forceActiveFocus();
}

QQuickItem* QuickHarness::load(const QUrl& url, const QVariantMap& properties)
{
    QQmlComponent component(m_engine.get(), url);
    QObject* made = component.createWithInitialProperties(properties);
    if (made == nullptr) {
        m_errors += component.errorString();
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    attach(made);
    settle();
    return m_root;
}

QQuickItem* QuickHarness::loadInline(const QByteArray& qml, const QVariantMap& properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Korvane/tests/Inline.qml")));
    QObject* made = component.createWithInitialProperties(properties);
    if (made == nullptr) {
        m_errors += component.errorString();
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    attach(made);
    settle();
    return m_root;
}

namespace {

bool shown(QQuickItem* item)
{
    return item->isVisible() && item->opacity() > 0;
}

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

QQuickItem* QuickHarness::find(const QString& objectName, QQuickItem* from, bool visibleOnly) const
{
    return findBelow(from ? from : m_window->contentItem(),
                     [&](QQuickItem* item) { return item->objectName() == objectName; }, visibleOnly);
}

QQuickItem* QuickHarness::findText(const QString& text, QQuickItem* from) const
{
    return findBelow(from ? from : m_window->contentItem(), [&](QQuickItem* item) {
        const QVariant value = item->property("text");
        return value.typeId() == QMetaType::QString && value.toString().contains(text)
            && item->metaObject()->indexOfProperty("font") >= 0;
    }, true);
}

QObject* QuickHarness::singletonObject(const char* name)
{
    const int id = qmlTypeId("Korvane.Native", 1, 0, name);
    if (id < 0) {
        return nullptr;
    }
    return m_engine->singletonInstance<QObject*>(id);
}

bool QuickHarness::click(QQuickItem* item, QPoint at)
{
    if (item == nullptr || !shown(item)) {
        return false;
    }
    const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : QPointF(at);
    const QPoint inWindow = item->mapToScene(local).toPoint();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, inWindow);
    settle();
    return true;
}

void QuickHarness::type(const QString& text)
{
    // one key event per character, carrying its text (also outside Latin-1)
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(m_window.get(), &press);
        QCoreApplication::sendEvent(m_window.get(), &release);
    }
    settle();
}

void QuickHarness::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
    settle();
}

bool QuickHarness::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    if (condition()) {
        return true;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(2);
        if (condition()) {
            return true;
        }
    }
    return condition();
}

void QuickHarness::settle(std::chrono::milliseconds limit)
{
    QTest::qWait(int(limit.count()));
}

QString QuickHarness::screenshot(const QString& suite, const QString& name)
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
    settle();
    const QImage image = m_window->grabWindow();
    if (image.isNull()) {
        return {};
    }
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

} // namespace korvane::test
