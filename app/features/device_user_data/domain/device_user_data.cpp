/*
 * Converts a device record to text, JSON and a hash, and back from JSON, keeping a missing name
 * distinct from an empty one.
 */
#include "app/features/device_user_data/domain/device_user_data.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace korvane {

QString DeviceUserData::toString() const
{
    // One arg() call with three texts fills all places in a single pass, so a name containing "%2"
    // is not substituted again.
    return QStringLiteral("DeviceUserData(localDeviceName: %1, isTransmittable: %2, deviceKey: %3)")
        .arg(localDeviceName.value_or(QStringLiteral("null")),
            isTransmittable ? QStringLiteral("true") : QStringLiteral("false"), deviceKey);
}

DeviceUserData DeviceUserData::copyWith(
    std::optional<std::optional<QString>> newName, std::optional<bool> newFlag, std::optional<QString> newKey) const
{
    // The outer optional says whether to replace the name and the inner one is the new name:
    // nullopt keeps "Lamp", an outer value holding an empty inner one clears it.
    return DeviceUserData{
        newName ? *newName : localDeviceName, newFlag.value_or(isTransmittable), newKey.value_or(deviceKey)};
}

QJsonObject DeviceUserData::toJson() const
{
    return QJsonObject{
        {QStringLiteral("localDeviceName"),
            localDeviceName ? QJsonValue(*localDeviceName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("isTransmittable"), isTransmittable},
        {QStringLiteral("deviceKey"), deviceKey},
    };
}

DeviceUserData DeviceUserData::fromJson(const QJsonObject& json)
{
    DeviceUserData data;
    const QJsonValue name = json.value(QStringLiteral("localDeviceName"));
    // Null, a number or a missing entry leaves the name unset.
    if (name.isString()) {
        data.localDeviceName = name.toString();
    }
    data.isTransmittable = json.value(QStringLiteral("isTransmittable")).toBool(false);
    data.deviceKey = json.value(QStringLiteral("deviceKey")).toString();
    return data;
}

size_t qHash(const DeviceUserData& data, size_t seed)
{
    // has_value() is mixed in because operator== tells no name from an empty one, while value_or()
    // gives equal texts for both.
    return qHashMulti(seed, data.localDeviceName.has_value(), data.localDeviceName.value_or(QString()),
        data.isTransmittable, data.deviceKey);
}

} // namespace korvane
