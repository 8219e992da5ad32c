/*
 * Puts a map in front of a PreferencesStore. Reads ask the store only for keys not yet in the map;
 * writes fill the map first and then await the store, so a new value is readable at once and stays
 * so even if the store reports failure.
 */
#include "platform/preferences/shared_preferences_with_cache.h"

namespace korvane {

SharedPreferencesWithCache::SharedPreferencesWithCache(std::shared_ptr<PreferencesStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<std::shared_ptr<SharedPreferencesWithCache>> SharedPreferencesWithCache::create(
    std::shared_ptr<PreferencesStore> store)
{
    co_return std::make_shared<SharedPreferencesWithCache>(std::move(store));
}

std::optional<QString> SharedPreferencesWithCache::getString(const QString& key)
{
    auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) {
        const std::optional<QString> stored = m_store->getString(key);
        // An absent answer is cached too, as an invalid QVariant, so a missing key does not reach
        // the store again.
        it = m_cache.insert(key, stored ? QVariant(*stored) : QVariant());
    }
    if (it->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return it->toString();
}

std::optional<bool> SharedPreferencesWithCache::getBool(const QString& key)
{
    auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) {
        const std::optional<bool> stored = m_store->getBool(key);
        it = m_cache.insert(key, stored ? QVariant(*stored) : QVariant());
    }
    if (it->typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return it->toBool();
}

QCoro::Task<bool> SharedPreferencesWithCache::setString(const QString& key, QString value)
{
    m_cache.insert(key, QVariant(value));
    // The local pointer keeps the store alive while the task is suspended, even if this object is
    // destroyed meanwhile.
    auto store = m_store;
    co_return co_await store->setString(key, std::move(value));
}

QCoro::Task<bool> SharedPreferencesWithCache::setBool(const QString& key, bool value)
{
    m_cache.insert(key, QVariant(value));
    auto store = m_store;
    co_return co_await store->setBool(key, value);
}

} // namespace korvane
