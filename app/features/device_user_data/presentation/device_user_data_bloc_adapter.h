#pragma once

#include "app/features/device_user_data/presentation/device_user_data_bloc.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace korvane {

// The DeviceUserDataBloc as views see it: the state's type name, the local names of the last
// DeviceUserDataUpdated state (none in every other state) and one invokable per event.
class DeviceUserDataBlocAdapter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // key text -> local name, for the records that have one
    Q_PROPERTY(QVariantMap localDeviceNames READ localDeviceNames NOTIFY stateChanged)
    Q_PROPERTY(QStringList changedKeys READ changedKeys NOTIFY stateChanged)
public:
    explicit DeviceUserDataBlocAdapter(std::shared_ptr<DeviceUserDataBloc> bloc, QObject* parent = nullptr);

    QString state() const { return stateName(m_bloc->state()); }
    QVariantMap localDeviceNames() const;
    QStringList changedKeys() const;
    const std::shared_ptr<DeviceUserDataBloc>& bloc() const { return m_bloc; }

    // The local name of one device (a text), or null when it has none or nothing is loaded.
    Q_INVOKABLE QVariant localDeviceName(const QString& deviceKey) const;

    Q_INVOKABLE void load() { m_bloc->add(LoadDeviceUserData{}); }
    // Stores the local name of one device; a null, undefined or empty name removes it. A known
    // record keeps its other fields; a new one is stored with isTransmittable false.
    Q_INVOKABLE void update(const QString& deviceKey, const QVariant& localDeviceName);

Q_SIGNALS:
    void stateChanged();
    // after each DeviceUserDataUpdated state: the keys whose records changed
    void devicesChanged(const QStringList& keys);

private:
    const DeviceUserDataUpdated* updated() const { return std::get_if<DeviceUserDataUpdated>(&m_bloc->state()); }

    std::shared_ptr<DeviceUserDataBloc> m_bloc;
    Subscription m_states;
};

} // namespace korvane
