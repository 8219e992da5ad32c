/*
 * Translates a DeviceUserData record to and from its stored form: a count byte, then that many
 * pairs of an index byte and a value. read() gathers all pairs before it interprets them, so their
 * order does not matter and unknown indexes are ignored.
 */
#include "app/features/device_user_data/data/device_user_data_adapter.h"

#include "platform/box_store/box_binary_reader.h"
#include "platform/box_store/box_binary_writer.h"
#include "platform/box_store/box_errors.h"

#include <map>

namespace korvane {

using boxstore::BoxStoreError;
using boxstore::BoxValue;

namespace {

    // These indexes are part of the stored records; a changed number would make existing records
    // read wrongly.
    constexpr quint8 nameField = 0;
    constexpr quint8 transmittableField = 1;
    constexpr quint8 keyField = 2;

    [[noreturn]] void badField(const char* field, const char* expected)
    {
        throw BoxStoreError(QStringLiteral("A DeviceUserData record holds a %1 that is not %2.")
                                .arg(QLatin1String(field), QLatin1String(expected)));
    }

} // namespace

DeviceUserData DeviceUserDataAdapter::read(boxstore::BoxBinaryReader& reader) const
{
    const int count = reader.readByte();
    std::map<quint8, BoxValue> fields;
    for (int i = 0; i < count; ++i) {
        const quint8 index = reader.readByte();
        // The value is read even for an unknown index, since the next pair starts behind it. A
        // repeated index keeps its last value.
        fields.insert_or_assign(index, reader.read());
    }

    DeviceUserData data;
    if (auto it = fields.find(nameField); it != fields.end()) {
        if (const auto* name = std::get_if<QString>(&it->second)) {
            // A stored null, like an absent field, leaves the member at its default.
            data.localDeviceName = *name;
        } else if (!std::holds_alternative<std::monostate>(it->second)) {
            badField("localDeviceName", "text");
        }
    }
    if (auto it = fields.find(transmittableField); it != fields.end()) {
        if (const auto* flag = std::get_if<bool>(&it->second)) {
            data.isTransmittable = *flag;
        } else if (!std::holds_alternative<std::monostate>(it->second)) {
            badField("isTransmittable", "a bool");
        }
    }
    auto key = fields.find(keyField);
    // The key is required, so null is refused here too. badField() does not return, which makes
    // the std::get below valid.
    if (key == fields.end() || !std::holds_alternative<QString>(key->second)) {
        badField("deviceKey", "text");
    }
    data.deviceKey = std::get<QString>(key->second);
    return data;
}

void DeviceUserDataAdapter::write(boxstore::BoxBinaryWriter& writer, const DeviceUserData& data) const
{
    // Must equal the number of pairs written below, as read() loops by it.
    writer.writeByte(3);
    writer.writeByte(nameField);
    writer.write(data.localDeviceName ? BoxValue(*data.localDeviceName) : BoxValue(std::monostate{}));
    writer.writeByte(transmittableField);
    writer.write(data.isTransmittable);
    writer.writeByte(keyField);
    writer.write(data.deviceKey);
}

} // namespace korvane
