/*
 * Shows a QML child only once the services it needs are initialized, and disposes of those
 * services after the child is gone. On completion the provider gets a scope from createScope,
 * listens for its finished signal and starts it. While the scope is still working a busy indicator
 * is shown; the signal then replaces it with the child. The subclasses change only where the scope
 * comes from: one named module or a list of them instead of two script functions.
 */
#include "app/di/providers/dependency_provider.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>

namespace korvane {
namespace {

    // A scope with nothing to initialize or dispose (the child shows at once).
    DependencyScope* emptyScope(QObject* parent) { return new DependencyScope(nullptr, nullptr, parent); }

    // Logs a missing name and leaves the consequence to the caller: the single provider falls back
    // to an empty scope, the multiple one skips the entry.
    std::optional<ScopedModule> namedModule(const QString& name, const QVariantList& arguments)
    {
        auto module = ModuleRegistry::instance().module(name, arguments);
        if (!module) {
            qWarning().noquote() << "No scoped module is registered under the name" << name;
        }
        return module;
    }

} // namespace

DependencyProvider::DependencyProvider(QQuickItem* parent)
    : QQuickItem(parent)
{
}

DependencyProvider::~DependencyProvider()
{
    // the view goes first, then the services it used
    delete m_content.data();
    delete m_indicator.data();
    // There is no scope before componentComplete. The scope's own destructor calls dispose again
    // later, which then does nothing.
    if (m_scope != nullptr) {
        m_scope->dispose();
    }
}

void DependencyProvider::setChild(QQmlComponent* child)
{
    if (m_child == child) {
        return;
    }
    m_child = child;
    Q_EMIT childChanged();
}

void DependencyProvider::setInitialize(const QJSValue& initialize)
{
    m_initialize = initialize;
    Q_EMIT initializeChanged();
}

void DependencyProvider::setDispose(const QJSValue& dispose)
{
    m_dispose = dispose;
    Q_EMIT disposeChanged();
}

// False both before the scope exists and after it has finished.
bool DependencyProvider::initializing() const { return m_scope != nullptr && !m_scope->isFinished(); }

// A property that holds no function leaves its callback empty, which the scope treats as nothing
// to do.
DependencyScope* DependencyProvider::createScope()
{
    DependencyScope::Initialize initialize;
    DependencyScope::Dispose dispose;
    if (m_initialize.isCallable()) {
        initialize = [function = m_initialize]() -> QCoro::Task<> {
            QJSValue callable = function;
            const QJSValue result = callable.call();
            // A script error comes back as a value, not as a C++ exception. Throwing it lets
            // DependencyScope::run log it, and the child is still shown.
            if (result.isError()) {
                throw std::runtime_error(result.toString().toStdString());
            }
            co_return;
        };
    }
    if (m_dispose.isCallable()) {
        dispose = [function = m_dispose] {
            QJSValue callable = function;
            callable.call();
        };
    }
    return new DependencyScope(std::move(initialize), std::move(dispose), this);
}

void DependencyProvider::componentComplete()
{
    QQuickItem::componentComplete();
    m_scope = createScope();
    // Happens when a module name is unknown. The empty scope finishes inside start, so the child
    // appears without services.
    if (m_scope == nullptr) {
        m_scope = emptyScope(this);
    }
    // Connected before start, because a scope that never suspends emits finished during that call.
    connect(m_scope, &DependencyScope::finished, this, [this] {
        Q_EMIT initializingChanged();
        showChild();
    });
    m_scope->start();
    // If the scope finished inside start, the child is already in place and no indicator is
    // needed.
    if (!m_scope->isFinished()) {
        showIndicator();
        Q_EMIT initializingChanged();
    }
}

void DependencyProvider::showIndicator()
{
    QQmlEngine* engine = qmlEngine(this);
    if (engine == nullptr || m_indicator) {
        return;
    }
    QQmlComponent component(engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\nBusyIndicator { running: true }\n"),
        QUrl(QStringLiteral("qrc:/korvane/dependency_provider/Indicator.qml")));
    auto* indicator = qobject_cast<QQuickItem*>(component.create(qmlContext(this)));
    if (indicator == nullptr) {
        qWarning().noquote() << "The progress indicator could not be created:" << component.errorString();
        return;
    }
    // setParent settles ownership and setParentItem places the item in the scene; neither does the
    // work of the other.
    indicator->setParent(this);
    indicator->setParentItem(this);
    m_indicator = indicator;
    // The indicator's size can change after creation, and its centred position depends on it.
    connect(indicator, &QQuickItem::widthChanged, this, &DependencyProvider::layoutChildren);
    connect(indicator, &QQuickItem::heightChanged, this, &DependencyProvider::layoutChildren);
    layoutChildren();
}

void DependencyProvider::showChild()
{
    delete m_indicator.data();
    // An existing child is kept, so a second call does not create another one.
    if (m_content || !m_child) {
        update();
        return;
    }
    // The context in which the component was declared lets the child resolve the ids and
    // properties around its declaration; the provider's own context is the fallback.
    QQmlContext* context = m_child->creationContext() != nullptr ? m_child->creationContext() : qmlContext(this);
    // Creation is split so that the parents are set before completeCreate evaluates the child's
    // bindings, which may refer to parent.
    QObject* created = m_child->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(created);
    if (item == nullptr) {
        qWarning().noquote() << "The child of a dependency provider is not a visual item:" << m_child->errorString();
        // A begun creation has to be completed even when the object is then thrown away.
        if (created != nullptr) {
            m_child->completeCreate();
            delete created;
        }
        return;
    }
    item->setParent(this);
    item->setParentItem(this);
    m_child->completeCreate();
    m_content = item;
    connect(item, &QQuickItem::implicitWidthChanged, this, &DependencyProvider::layoutChildren);
    connect(item, &QQuickItem::implicitHeightChanged, this, &DependencyProvider::layoutChildren);
    layoutChildren();
    Q_EMIT contentChanged();
    update();
}

void DependencyProvider::layoutChildren()
{
    // The implicit size goes up before the actual size goes down. With a child of implicit size
    // 200 by 100 and no explicit size on the provider, the provider becomes 200 by 100 first and
    // the child then gets that size.
    if (m_content) {
        setImplicitSize(m_content->implicitWidth(), m_content->implicitHeight());
        m_content->setPosition(QPointF(0, 0));
        m_content->setSize(size());
    }
    // Centres the indicator without resizing it: in a width of 300 an indicator 60 wide is placed
    // at x = (300 - 60) / 2 = 120.
    if (m_indicator) {
        m_indicator->setPosition(QPointF((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2));
    }
}

void DependencyProvider::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutChildren();
}

// The name is read when componentComplete creates the scope; a later change emits the signal but
// loads no other module.
void ModuleDependencyProvider::setModule(const QString& module)
{
    if (m_module == module) {
        return;
    }
    m_module = module;
    Q_EMIT moduleChanged();
}

void ModuleDependencyProvider::setArguments(const QVariantList& arguments)
{
    m_arguments = arguments;
    Q_EMIT argumentsChanged();
}

DependencyScope* ModuleDependencyProvider::createScope()
{
    auto module = namedModule(m_module, m_arguments);
    if (!module) {
        // componentComplete replaces the null with an empty scope.
        return nullptr;
    }
    return DependencyScope::forModule(std::move(*module), sl(), this);
}

void MultiModuleDependencyProvider::setModules(const QVariantList& modules)
{
    m_modules = modules;
    Q_EMIT modulesChanged();
}

// An entry is either a plain name or a map with "name" and "arguments". For example, the list "a",
// {name: "b", arguments: [1]} gives module a without arguments, then module b with the argument 1.
DependencyScope* MultiModuleDependencyProvider::createScope()
{
    std::vector<ModuleInitializer> initializers;
    std::vector<ModuleDisposer> disposers;
    for (const QVariant& entry : m_modules) {
        QVariant value = entry;
        // Entries can arrive wrapped as script values; unwrapping them first lets the type test
        // below recognize a map.
        if (value.canConvert<QJSValue>()) {
            value = value.value<QJSValue>().toVariant();
        }
        QString name;
        QVariantList arguments;
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            name = map.value(QStringLiteral("name")).toString();
            arguments = map.value(QStringLiteral("arguments")).toList();
        } else {
            name = value.toString();
        }
        // Both lists grow together, so an unknown name leaves out its initializer and its disposer
        // alike.
        if (auto module = namedModule(name, arguments)) {
            initializers.push_back(std::move(module->initialize));
            disposers.push_back(std::move(module->dispose));
        }
    }
    // With no usable entry both lists are empty, and the scope finishes during start.
    return DependencyScope::forModules(std::move(initializers), std::move(disposers), sl(), this);
}

} // namespace korvane
