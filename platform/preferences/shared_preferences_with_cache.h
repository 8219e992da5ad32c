#pragma once

#include "platform/preferences/preferences_store.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace korvane {

// The preferences store with an in-memory map of every key read or written: a key is read from
// the store at most once per run, and a write updates the map before the store.
class SharedPreferencesWithCache {
public:
    static QCoro::Task<std::shared_ptr<SharedPreferencesWithCache>> create(std::shared_ptr<PreferencesStore> store);

    // The value, or absent (also when the key holds a value of the other type).
    std::optional<QString> getString(const QString& key);
    std::optional<bool> getBool(const QString& key);

    // Give the store's success flag.
    QCoro::Task<bool> setString(const QString& key, QString value);
    QCoro::Task<bool> setBool(const QString& key, bool value);

    explicit SharedPreferencesWithCache(std::shared_ptr<PreferencesStore> store);

private:
    std::shared_ptr<PreferencesStore> m_store;
    // key -> last value read or written; an invalid QVariant is an absent value
    QHash<QString, QVariant> m_cache;
};

} // namespace korvane
