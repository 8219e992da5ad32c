#pragma once

#include "app/features/device_user_data/domain/device_user_data.h"
#include "platform/box_store/box_type_adapter.h"

#include <functional>

namespace korvane {

// Stores DeviceUserData records in the box store under type identifier 1: the field count 3,
// then field 0 (the name, text or null), field 1 (the flag, bool) and field 2 (the key, text),
// each a field index byte followed by one value. Reading accepts the fields in any order, skips
// unknown indices and takes a missing or null field 1 as false.
class DeviceUserDataAdapter : public boxstore::TypeAdapter<DeviceUserData> {
public:
    static constexpr quint32 typeIdentifier = 1;

    quint32 typeId() const override { return typeIdentifier; }
    DeviceUserData read(boxstore::BoxBinaryReader& reader) const override;
    void write(boxstore::BoxBinaryWriter& writer, const DeviceUserData& data) const override;

    // every adapter of this type is the same adapter
    bool operator==(const DeviceUserDataAdapter&) const { return true; }
};

} // namespace korvane

template <> struct std::hash<korvane::DeviceUserDataAdapter> {
    size_t operator()(const korvane::DeviceUserDataAdapter&) const noexcept
    {
        return std::hash<quint32>{}(korvane::DeviceUserDataAdapter::typeIdentifier);
    }
};
