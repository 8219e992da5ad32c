#pragma once

#include "base/errors/type_name.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace korvane {

class ServiceNotRegistered : public std::runtime_error {
public:
    explicit ServiceNotRegistered(const QString& typeName)
        : std::runtime_error(("No service is registered for type " + typeName).toStdString())
    {
    }
};

class ServiceAlreadyRegistered : public std::runtime_error {
public:
    explicit ServiceAlreadyRegistered(const QString& typeName)
        : std::runtime_error(("A service is already registered for type " + typeName).toStdString())
    {
    }
};

// Keeps long-lived services keyed by type, in one of three lifetimes:
// singleton (an instance given now), lazy singleton (made at the first request and shared),
// factory (made anew at every request; the product belongs to the requester).
class ServiceLocator {
public:
    template <typename T> void registerSingleton(std::shared_ptr<T> instance)
    {
        add<T>(Entry{Lifetime::Singleton, nullptr, std::static_pointer_cast<void>(std::move(instance))});
    }

    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> create)
    {
        add<T>(Entry{Lifetime::LazySingleton, erase(std::move(create)), nullptr});
    }

    template <typename T> void registerFactory(std::function<std::shared_ptr<T>()> create)
    {
        add<T>(Entry{Lifetime::Factory, erase(std::move(create)), nullptr});
    }

    template <typename T> std::shared_ptr<T> get()
    {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end()) {
            throw ServiceNotRegistered(readableTypeName(typeid(T)));
        }
        Entry& entry = it->second;
        switch (entry.lifetime) {
        case Lifetime::Singleton:
            return std::static_pointer_cast<T>(entry.instance);
        case Lifetime::LazySingleton:
            if (!entry.instance) {
                auto create = entry.create; // the creation may register other services
                auto made = create();
                auto again = m_entries.find(typeid(T));
                if (again == m_entries.end()) {
                    return std::static_pointer_cast<T>(made);
                }
                again->second.instance = std::move(made);
                return std::static_pointer_cast<T>(again->second.instance);
            }
            return std::static_pointer_cast<T>(entry.instance);
        case Lifetime::Factory: {
            auto create = entry.create;
            return std::static_pointer_cast<T>(create());
        }
        }
        return nullptr;
    }

    template <typename T> bool isRegistered() const { return m_entries.count(typeid(T)) != 0; }

    // Removes the registration; a shared instance lives on with whoever still holds it.
    template <typename T> void unregister()
    {
        auto it = m_entries.find(typeid(T));
        if (it == m_entries.end()) {
            throw ServiceNotRegistered(readableTypeName(typeid(T)));
        }
        m_entries.erase(it);
    }

    // Drops every registration (tests start from a clean locator).
    void reset() { m_entries.clear(); }

private:
    enum class Lifetime { Singleton, LazySingleton, Factory };
    struct Entry {
        Lifetime lifetime;
        std::function<std::shared_ptr<void>()> create;
        std::shared_ptr<void> instance;
    };

    template <typename T>
    static std::function<std::shared_ptr<void>()> erase(std::function<std::shared_ptr<T>()> create)
    {
        return [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
    }

    template <typename T> void add(Entry entry)
    {
        if (m_entries.count(typeid(T))) {
            throw ServiceAlreadyRegistered(readableTypeName(typeid(T)));
        }
        m_entries.emplace(typeid(T), std::move(entry));
    }

    std::unordered_map<std::type_index, Entry> m_entries;
};

// The application's one service locator.
ServiceLocator& sl();

} // namespace korvane
