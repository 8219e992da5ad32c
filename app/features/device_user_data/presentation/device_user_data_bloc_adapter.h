#pragma once

#include "app/common/bloc/bloc_adapter.h"
#include "app/features/device_user_data/presentation/device_user_data_bloc.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace korvane {

// The DeviceUserDataBloc as views see it: the local names of the last DeviceUserDataUpdated state
// (none in every other state) and one invokable per event.
class DeviceUserDataBlocAdapter : public BlocAdapter<DeviceUserDataBloc> {
    Q_OBJECT
    // key text -> local name, for the records that have one
    Q_PROPERTY(QVariantMap localDeviceNames READ localDeviceNames NOTIFY stateChanged)
    Q_PROPERTY(QStringList changedKeys READ changedKeys NOTIFY stateChanged)
public:
    explicit DeviceUserDataBlocAdapter(std::shared_ptr<DeviceUserDataBloc> bloc, QObject* parent = nullptr);

    QVariantMap localDeviceNames() const;
    QStringList changedKeys() const;

    // The local name of one device (a text), or null when it has none or nothing is loaded.
    Q_INVOKABLE QVariant localDeviceName(const QString& deviceKey) const;

    Q_INVOKABLE void load() { bloc()->add(LoadDeviceUserData{}); }
    // Stores the local name of one device; a null, undefined or empty name removes it. A known
    // record keeps its other fields; a new one is stored with isTransmittable false.
    Q_INVOKABLE void update(const QString& deviceKey, const QVariant& localDeviceName);

Q_SIGNALS:
    // after each DeviceUserDataUpdated state: the keys whose records changed
    void devicesChanged(const QStringList& keys);

private:
    void afterState(const DeviceUserDataState& state) override;
    const DeviceUserDataUpdated* updated() const { return std::get_if<DeviceUserDataUpdated>(&current()); }
};

} // namespace korvane
