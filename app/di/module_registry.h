#pragma once

#include "app/di/service_locator.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace korvane {

// Registers a page's services for the page's lifetime.
using ModuleInitializer = std::function<QCoro::Task<>(ServiceLocator&)>;
// Removes what the matching initializer registered.
using ModuleDisposer = std::function<void(ServiceLocator&)>;

// One module, ready to use: its initializer and disposer with their arguments bound.
struct ScopedModule {
    ModuleInitializer initialize;
    ModuleDisposer dispose;
};

// The scoped modules that views can name. Each area registers its modules once before the
// views load; a view then names a module (and its arguments) in a ModuleDependencyProvider or
// MultiModuleDependencyProvider.
class ModuleRegistry {
public:
    // An initializer that receives the view's arguments (for example a device key).
    using Initializer = std::function<QCoro::Task<>(ServiceLocator&, QVariantList arguments)>;

    static ModuleRegistry& instance();

    // Adds or replaces the module `name`.
    void add(const QString& name, Initializer initialize, ModuleDisposer dispose);
    void add(const QString& name, ModuleInitializer initialize, ModuleDisposer dispose);
    void remove(const QString& name);
    bool contains(const QString& name) const { return m_modules.contains(name); }

    // The module with `arguments` bound, or absent when no module has that name.
    std::optional<ScopedModule> module(const QString& name, const QVariantList& arguments = {}) const;

private:
    struct Entry {
        Initializer initialize;
        ModuleDisposer dispose;
    };
    QHash<QString, Entry> m_modules;
};

} // namespace korvane
