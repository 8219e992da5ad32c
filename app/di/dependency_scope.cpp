/*
 * Ties an asynchronous initialization and a synchronous disposal to the lifetime of one object.
 * start passes the initialization to the run coroutine, which logs an error and marks the scope
 * finished either way. Disposal has its own flag and does not wait for the initialization to end.
 */
#include "app/di/dependency_scope.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace korvane {

DependencyScope::DependencyScope(Initialize initialize, Dispose dispose, QObject* parent)
    : QObject(parent)
    , m_initialize(std::move(initialize))
    , m_dispose(std::move(dispose))
{
}

DependencyScope::~DependencyScope() { dispose(); }

DependencyScope* DependencyScope::forModule(ScopedModule module, ServiceLocator& locator, QObject* parent)
{
    return forModules({std::move(module.initialize)}, {std::move(module.dispose)}, locator, parent);
}

DependencyScope* DependencyScope::forModules(std::vector<ModuleInitializer> initializers,
    std::vector<ModuleDisposer> disposers, ServiceLocator& locator, QObject* parent)
{
    // Both callbacks keep this plain pointer, so the locator must outlive the scope and an
    // initialization still running after it.
    ServiceLocator* target = &locator;
    return new DependencyScope(
        [initializers = std::move(initializers), target] { return runInOrder(initializers, target); },
        [disposers = std::move(disposers), target] {
            for (const ModuleDisposer& dispose : disposers) {
                if (dispose) {
                    dispose(*target);
                }
            }
        },
        parent);
}

void DependencyScope::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    if (!m_initialize) {
        // finished is emitted inside start here, so listeners have to connect before calling
        // start.
        markFinished();
        return;
    }
    // run takes its own copy of the callback, so the initialization can continue after the scope
    // is destroyed; the guarded pointer then skips markFinished.
    run(QPointer<DependencyScope>(this), m_initialize);
}

void DependencyScope::dispose()
{
    if (m_disposed) {
        return;
    }
    // Set before the callback runs, so a nested call to dispose returns at once.
    m_disposed = true;
    if (m_dispose) {
        try {
            m_dispose();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Disposing a scoped module failed:" << error.what();
        }
    }
}

void DependencyScope::markFinished()
{
    m_finished = true;
    Q_EMIT finished();
}

QCoro::Task<> DependencyScope::run(QPointer<DependencyScope> scope, Initialize initialize)
{
    try {
        co_await initialize();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Initializing a scoped module failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "Initializing a scoped module failed";
    }
    if (scope) {
        scope->markFinished();
    }
}

// The list is taken by value so that it lives in the coroutine across the awaits. If the second of
// three initializers throws, the third is not run and the error reaches the handler in run.
QCoro::Task<> DependencyScope::runInOrder(std::vector<ModuleInitializer> initializers, ServiceLocator* locator)
{
    for (const ModuleInitializer& initialize : initializers) {
        if (initialize) {
            co_await initialize(*locator);
        }
    }
}

} // namespace korvane
