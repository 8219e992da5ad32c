#pragma once

#include "app/di/dependency_scope.h"

#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// Shows `child` once the scope's services are in place. When complete it starts the scope's
// initialization (once), shows a centred progress indicator until it has ended (with success or
// an error alike), then creates `child` filling the element. When the element is destroyed the
// child goes first, then the scope is disposed (once).
//
// In QML, `initialize` and `dispose` may be given as functions without arguments; views that
// register services use ModuleDependencyProvider or MultiModuleDependencyProvider.
class DependencyProvider : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent* child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(QJSValue initialize READ initialize WRITE setInitialize NOTIFY initializeChanged)
    Q_PROPERTY(QJSValue dispose READ dispose WRITE setDispose NOTIFY disposeChanged)
    Q_PROPERTY(bool initializing READ initializing NOTIFY initializingChanged)
    Q_PROPERTY(QQuickItem* content READ content NOTIFY contentChanged)
public:
    explicit DependencyProvider(QQuickItem* parent = nullptr);
    ~DependencyProvider() override;

    QQmlComponent* child() const { return m_child; }
    void setChild(QQmlComponent* child);
    QJSValue initialize() const { return m_initialize; }
    void setInitialize(const QJSValue& initialize);
    QJSValue dispose() const { return m_dispose; }
    void setDispose(const QJSValue& dispose);
    bool initializing() const;
    QQuickItem* content() const { return m_content; }

Q_SIGNALS:
    void childChanged();
    void initializeChanged();
    void disposeChanged();
    void initializingChanged();
    void contentChanged();

protected:
    // The scope this element runs; called once, when the element is complete.
    virtual DependencyScope* createScope();

    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void showIndicator();
    void showChild();
    void layoutChildren();

    QPointer<QQmlComponent> m_child;
    QJSValue m_initialize;
    QJSValue m_dispose;
    DependencyScope* m_scope = nullptr;
    QPointer<QQuickItem> m_indicator;
    QPointer<QQuickItem> m_content;
};

// A DependencyProvider for one named module of the ModuleRegistry, given `arguments`
// (for example `module: "deviceDetails"; arguments: [deviceKey]`).
class ModuleDependencyProvider : public korvane::DependencyProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(QVariantList arguments READ arguments WRITE setArguments NOTIFY argumentsChanged)
public:
    using DependencyProvider::DependencyProvider;
    QString module() const { return m_module; }
    void setModule(const QString& module);
    QVariantList arguments() const { return m_arguments; }
    void setArguments(const QVariantList& arguments);

Q_SIGNALS:
    void moduleChanged();
    void argumentsChanged();

protected:
    DependencyScope* createScope() override;

private:
    QString m_module;
    QVariantList m_arguments;
};

// A DependencyProvider for several named modules: initialized in list order, each awaited
// before the next, and disposed in list order. Each entry is a module name or an object
// `{ name: "deviceDetails", arguments: [deviceKey] }`.
class MultiModuleDependencyProvider : public korvane::DependencyProvider {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList modules READ modules WRITE setModules NOTIFY modulesChanged)
public:
    using DependencyProvider::DependencyProvider;
    QVariantList modules() const { return m_modules; }
    void setModules(const QVariantList& modules);

Q_SIGNALS:
    void modulesChanged();

protected:
    DependencyScope* createScope() override;

private:
    QVariantList m_modules;
};

} // namespace korvane
