#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace korvane {

// What the user keeps about one device on this computer: its local display name.
struct DeviceUserData {
    // the name given by the user; none when never set or cleared
    std::optional<QString> localDeviceName;
    // stored with the record; records made by the application carry false
    bool isTransmittable = false;
    // the device's key text (its MAC), also the record's key in the store
    QString deviceKey;

    bool operator==(const DeviceUserData&) const = default;

    // "DeviceUserData(localDeviceName: …, isTransmittable: …, deviceKey: …)"; no name reads "null"
    QString toString() const;

    // A copy with the given fields replaced; `localDeviceName` holding an empty optional
    // clears the name.
    DeviceUserData copyWith(std::optional<std::optional<QString>> localDeviceName = std::nullopt,
        std::optional<bool> isTransmittable = std::nullopt, std::optional<QString> deviceKey = std::nullopt) const;

    // {"localDeviceName": text or null, "isTransmittable": bool, "deviceKey": text}
    QJsonObject toJson() const;
    // A missing or null "isTransmittable" reads as false.
    static DeviceUserData fromJson(const QJsonObject& json);
};

size_t qHash(const DeviceUserData& data, size_t seed = 0);

// Every record of the store by key text.
using DeviceUserDataMap = QMap<QString, DeviceUserData>;

} // namespace korvane
