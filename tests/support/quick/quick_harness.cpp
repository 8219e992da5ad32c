/*
 * Builds the window and QML engine a view test runs in, puts one view at a time into that window,
 * and takes everything down in a fixed order. Both load functions create an object from QML, pass
 * it to attach, which makes it the root in place of the earlier one, and settle the window before
 * returning. Creation errors add up in one string over the harness's whole life.
 */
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
    prepareViews();
    m_window = std::make_unique<QQuickWindow>();
    m_window->setTitle(QStringLiteral("korvane"));
    m_window->resize(size);
    m_engine = std::make_unique<QQmlEngine>();
    addApplicationImportPaths(*m_engine);
    // Until this call the driver base holds a null window, and its find, click and settle all work
    // on that pointer.
    drive(m_window.get());
    m_window->show();
}

QuickHarness::~QuickHarness()
{
    // setParentItem gives the view a visual parent but no owner, so the harness deletes it, while
    // its engine and window still exist.
    delete m_root;
    m_root = nullptr;
    // views that went in the test's last moments (a list's delegates after the page changed) wait
    // for a deferred delete; left to the end of the program they would lay out text after the
    // application's fonts are gone (a crash at exit)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
        // The harness owns what was created, also when it cannot show it. The earlier view stays
        // in place.
        delete made;
        return;
    }
    // The new view already exists at this point, and item pointers a test kept from the earlier
    // one dangle from here on.
    delete m_root;
    m_root = item;
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->contentItem()->size());
    // With the item as context object the connection ends when the item is deleted, so the lambda
    // cannot reach a replaced view.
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
    // A failed load leaves m_root alone: root() still gives the earlier view, and only the return
    // value is null.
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
    // The URL is the base against which the text's relative paths resolve; the text itself comes
    // from the caller.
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

QObject* QuickHarness::singletonObject(const char* name, const char* uri)
{
    // a module's types are registered when an engine first imports it
    QQmlComponent importer(m_engine.get());
    importer.setData("import " + QByteArray(uri) + "\nimport QtQml\nQtObject {}\n",
        QUrl(QStringLiteral("qrc:/qt/qml/Korvane/tests/Import.qml")));
    // Only the import matters, so the object goes at once; the registered types stay.
    delete importer.create();
    const int id = qmlTypeId(uri, 1, 0, name);
    if (id < 0) {
        return nullptr;
    }
    return m_engine->singletonInstance<QObject*>(id);
}

} // namespace korvane::test
