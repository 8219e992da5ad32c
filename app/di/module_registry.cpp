/*
 * Keeps pairs of initializer and disposer under a name and hands them out with a view's arguments
 * bound. Both add overloads fill the same hash, where a repeated name replaces the earlier entry.
 */
#include "app/di/module_registry.h"

namespace korvane {

ModuleRegistry& ModuleRegistry::instance()
{
    static ModuleRegistry registry;
    return registry;
}

void ModuleRegistry::add(const QString& name, Initializer initialize, ModuleDisposer dispose)
{
    m_modules.insert(name, Entry{std::move(initialize), std::move(dispose)});
}

void ModuleRegistry::add(const QString& name, ModuleInitializer initialize, ModuleDisposer dispose)
{
    // Wraps the initializer into the stored form, which takes arguments, and drops them.
    add(name, Initializer([initialize = std::move(initialize)](ServiceLocator& locator, QVariantList) {
        return initialize(locator);
    }),
        std::move(dispose));
}

void ModuleRegistry::remove(const QString& name) { m_modules.remove(name); }

std::optional<ScopedModule> ModuleRegistry::module(const QString& name, const QVariantList& arguments) const
{
    auto it = m_modules.constFind(name);
    if (it == m_modules.constEnd()) {
        return std::nullopt;
    }
    ScopedModule bound;
    // Initializer and arguments are captured as copies, so the bound module stays usable after its
    // entry is removed or replaced.
    bound.initialize
        = [initialize = it->initialize, arguments](ServiceLocator& locator) { return initialize(locator, arguments); };
    bound.dispose = it->dispose;
    return bound;
}

} // namespace korvane
