/*
 * A preferences store backed by a map, and a helper that puts the real cache over it, so that
 * tests run the production cache without touching disk. Neither write awaits anything, so its
 * result is ready as soon as it has run.
 */
#pragma once

#include "platform/preferences/shared_preferences_with_cache.h"
#include "platform/preferences/preferences_store.h"

#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace korvane::test {

// Preferences in memory; counts the writes and can be told to fail them (the value is then not kept).
class FakePreferencesStore final : public PreferencesStore {
public:
    // Tests also fill this directly to stand for earlier saved values; that does not count as a
    // write.
    QVariantMap values;
    int writes = 0;
    bool failWrites = false;

    std::optional<QString> getString(const QString& key) override
    {
        const QVariant v = values.value(key);
        // A missing key yields an invalid QVariant, so absence and a wrong type look alike to the
        // caller.
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return v.toString();
    }
    std::optional<bool> getBool(const QString& key) override
    {
        const QVariant v = values.value(key);
        if (v.typeId() != QMetaType::Bool)
            return std::nullopt;
        return v.toBool();
    }
    QCoro::Task<bool> setString(const QString& key, QString value) override
    {
        // Counted before the failure check, so a refused write still adds one.
        ++writes;
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> setBool(const QString& key, bool value) override
    {
        ++writes;
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }
};

inline std::shared_ptr<SharedPreferencesWithCache> cacheOver(std::shared_ptr<PreferencesStore> store)
{
    return std::make_shared<SharedPreferencesWithCache>(std::move(store));
}

} // namespace korvane::test
