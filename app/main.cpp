#include "app/app_entry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

// Loads the root view into the runner's window.
extern "C" bool korvane_app_run(QQuickWindow* window, const QStringList* arguments)
{
    Q_UNUSED(arguments);
    auto* engine = new QQmlEngine(window);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Korvane/AppRoot.qml")));
    QObject* root = component.create();
    if (root == nullptr) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    auto* item = qobject_cast<QQuickItem*>(root);
    if (item == nullptr) {
        delete root;
        return false;
    }
    item->setParent(window);
    item->setParentItem(window->contentItem());
    QObject::connect(window->contentItem(), &QQuickItem::widthChanged, item,
                     [item, window] { item->setWidth(window->contentItem()->width()); });
    QObject::connect(window->contentItem(), &QQuickItem::heightChanged, item,
                     [item, window] { item->setHeight(window->contentItem()->height()); });
    item->setSize(window->contentItem()->size());
    return true;
}
