#pragma once

#include "app/di/module_registry.h"
#include "app/di/service_locator.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace korvane {

// The lifetime of services that a view registers for itself: `start` runs the initialization
// exactly once, `finished` follows when it has ended (with success or an error alike; an error
// is printed to the console), and `dispose` runs the disposal exactly once (also on destruction).
// The initialization is not cancelled by disposal; it is left to end on its own.
class DependencyScope : public QObject {
    Q_OBJECT
public:
    using Initialize = std::function<QCoro::Task<>()>;
    using Dispose = std::function<void()>;

    DependencyScope(Initialize initialize, Dispose dispose, QObject* parent = nullptr);
    ~DependencyScope() override;

    // One module: its initializer and disposer, each given `locator`.
    static DependencyScope* forModule(ScopedModule module, ServiceLocator& locator = sl(), QObject* parent = nullptr);
    // The initializers in list order, each awaited before the next (the first error ends the
    // sequence); the disposers in list order.
    static DependencyScope* forModules(std::vector<ModuleInitializer> initializers,
        std::vector<ModuleDisposer> disposers, ServiceLocator& locator = sl(), QObject* parent = nullptr);

    void start();
    void dispose();

    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void finished();

private:
    static QCoro::Task<> run(QPointer<DependencyScope> scope, Initialize initialize);
    static QCoro::Task<> runInOrder(std::vector<ModuleInitializer> initializers, ServiceLocator* locator);
    void markFinished();

    Initialize m_initialize;
    Dispose m_dispose;
    bool m_started = false;
    bool m_finished = false;
    bool m_disposed = false;
};

} // namespace korvane
