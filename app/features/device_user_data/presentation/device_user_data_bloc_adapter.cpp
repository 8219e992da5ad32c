/*
 * Lets views read the names in the bloc's current state and turns their edits into events. The
 * getters look at that state on each call, so they give empty results while an update runs or
 * after an error. The result of an edit comes back as a later state, and an updated one raises
 * devicesChanged.
 */
#include "app/features/device_user_data/presentation/device_user_data_bloc_adapter.h"

namespace korvane {

DeviceUserDataBlocAdapter::DeviceUserDataBlocAdapter(std::shared_ptr<DeviceUserDataBloc> bloc, QObject* parent)
    : BlocAdapter(std::move(bloc), parent)
{
}

void DeviceUserDataBlocAdapter::afterState(const DeviceUserDataState& state)
{
    if (const auto* done = std::get_if<DeviceUserDataUpdated>(&state)) {
        Q_EMIT devicesChanged(done->changedKeys);
    }
}

QVariantMap DeviceUserDataBlocAdapter::localDeviceNames() const
{
    QVariantMap names;
    if (const auto* done = updated()) {
        for (auto it = done->userData.cbegin(); it != done->userData.cend(); ++it) {
            // Records without a name are left out, so an absent key means either an unknown or an
            // unnamed device.
            if (it->localDeviceName) {
                names.insert(it.key(), *it->localDeviceName);
            }
        }
    }
    return names;
}

QStringList DeviceUserDataBlocAdapter::changedKeys() const
{
    const auto* done = updated();
    return done ? done->changedKeys : QStringList();
}

QVariant DeviceUserDataBlocAdapter::localDeviceName(const QString& deviceKey) const
{
    const auto* done = updated();
    if (done == nullptr) {
        return {};
    }
    auto it = done->userData.constFind(deviceKey);
    if (it == done->userData.cend() || !it->localDeviceName) {
        return {};
    }
    return *it->localDeviceName;
}

void DeviceUserDataBlocAdapter::update(const QString& deviceKey, const QVariant& localDeviceName)
{
    std::optional<QString> name;
    if (localDeviceName.isValid() && !localDeviceName.isNull() && !localDeviceName.toString().isEmpty()) {
        name = localDeviceName.toString();
    }
    // The starting point when the current state holds no record for the key.
    DeviceUserData data{std::nullopt, false, deviceKey};
    if (const auto* done = updated(); done && done->userData.contains(deviceKey)) {
        data = done->userData.value(deviceKey);
    }
    // copyWith receives name wrapped in an outer optional that is always set, so an empty name
    // clears the stored one: update(key, "") on a record named "Lamp" stores it without a name.
    bloc()->add(UpdateDeviceUserData{data.copyWith(name)});
}

} // namespace korvane
