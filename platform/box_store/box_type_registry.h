#pragma once

#include "platform/box_store/box_type_adapter.h"
#include "platform/box_store/box_value.h"

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace korvane::boxstore {

// The largest record type identifier the file format can hold (stored as identifier + 96 in
// 16 bits).
inline constexpr quint32 maxRecordTypeId = 65535 - 96;

// The record types a box store knows, by type identifier and by C++ type.
class BoxTypeRegistry {
public:
    // Throws BoxStoreError when the identifier is out of range or already taken.
    void registerAdapter(std::shared_ptr<const BoxTypeAdapter> adapter);

    const BoxTypeAdapter* adapterFor(quint32 typeId) const;
    const BoxTypeAdapter* adapterFor(std::type_index type) const;
    bool isRegistered(quint32 typeId) const { return adapterFor(typeId) != nullptr; }

    // The value holding `object` as a record of its registered type; throws BoxStoreError
    // when no adapter is registered for T.
    template <typename T> BoxValue record(T object) const
    {
        return BoxRecord{requireAdapter(typeid(T)).typeId(), std::any(std::move(object))};
    }

private:
    const BoxTypeAdapter& requireAdapter(std::type_index type) const;

    std::map<quint32, std::shared_ptr<const BoxTypeAdapter>> m_byId;
    std::unordered_map<std::type_index, const BoxTypeAdapter*> m_byType;
};

} // namespace korvane::boxstore
