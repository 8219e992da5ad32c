#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"
#include "app/features/host_device_data_bus/presentation/device_selection_lists.h"

namespace korvane {

HostDeviceDataBusBlocAdapter::HostDeviceDataBusBlocAdapter(QObject* parent) : QObject(parent) {}

HostDeviceDataBusBlocAdapter::~HostDeviceDataBusBlocAdapter()
{
    m_states.cancel();
    if (m_bloc) {
        // a sequence still running ends on its own; its states are dropped
        m_bloc->close();
    }
}

void HostDeviceDataBusBlocAdapter::componentComplete()
{
    m_complete = true;
    if (!sl().isRegistered<HostDeviceDataBusBloc>()) {
        m_failure = QStringLiteral("The gateway's services are not registered");
        qWarning("HostDeviceDataBusBlocAdapter: %s", qPrintable(m_failure));
        Q_EMIT stateChanged();
        return;
    }
    try {
        m_bloc = sl().get<HostDeviceDataBusBloc>();
    } catch (const std::exception& error) {
        m_failure = QString::fromUtf8(error.what());
        qWarning("HostDeviceDataBusBlocAdapter: %s", qPrintable(m_failure));
        Q_EMIT stateChanged();
        return;
    }
    m_states = m_bloc->listen([this](const HostDeviceDataBusState& state) { onState(state); });
    Q_EMIT stateChanged();
    if (m_fetchRequested) {
        m_fetchRequested = false;
        fetch();
    }
}

void HostDeviceDataBusBlocAdapter::onState(const HostDeviceDataBusState& state)
{
    Q_EMIT stateChanged();
    if (!m_savePending) {
        return;
    }
    if (const auto* fetched = std::get_if<HostDeviceStateFetched>(&state)) {
        if (!fetched->saved) {
            return; // not the read-back of the save
        }
        setSavePending(false);
        if (*fetched->saved) {
            Q_EMIT saveConfirmed();
        } else {
            Q_EMIT saveFailed(QStringLiteral("The gateway did not take the change; it holds ") +
                              fetched->state.toString());
        }
    } else if (isErrorState(state)) {
        setSavePending(false);
        Q_EMIT saveFailed(message().isEmpty() ? stateName(state) : message());
    }
}

void HostDeviceDataBusBlocAdapter::setSavePending(bool pending)
{
    if (m_savePending != pending) {
        m_savePending = pending;
        Q_EMIT savePendingChanged();
    }
}

QString HostDeviceDataBusBlocAdapter::state() const
{
    if (!m_bloc) {
        return m_failure.isEmpty() ? stateName(HostDeviceDataBusInitial{})
                                   : stateName(HostDeviceDataBusErrorState{});
    }
    return stateName(m_bloc->state());
}

QString HostDeviceDataBusBlocAdapter::message() const
{
    if (!m_bloc) {
        return m_failure;
    }
    const auto* error = std::get_if<HostDeviceDataBusErrorState>(&m_bloc->state());
    return error ? error->message : QString();
}

const HostDeviceState* HostDeviceDataBusBlocAdapter::fetched() const
{
    const auto* fetched = m_bloc ? std::get_if<HostDeviceStateFetched>(&m_bloc->state()) : nullptr;
    return fetched ? &fetched->state : nullptr;
}

int HostDeviceDataBusBlocAdapter::baudRate() const
{
    return fetched() ? int(fetched()->settings().baudRate) : 0;
}

QString HostDeviceDataBusBlocAdapter::mode() const
{
    return hostDeviceModeName(fetched() ? fetched()->settings().mode : HostDeviceMode::lls);
}

int HostDeviceDataBusBlocAdapter::slaveId() const
{
    return fetched() ? fetched()->settings().slaveId : 0;
}

QStringList HostDeviceDataBusBlocAdapter::boundedDevices() const
{
    QStringList macs;
    if (const HostDeviceState* state = fetched()) {
        for (const Bda& bda : state->boundedDevices()) {
            macs << bda.toMac();
        }
    }
    return macs;
}

void HostDeviceDataBusBlocAdapter::fetch()
{
    if (m_bloc) {
        m_bloc->add(FetchHostDeviceState{});
    } else if (!m_complete) {
        // asked before the view finished making this object: read once it has
        m_fetchRequested = true;
    }
}

void HostDeviceDataBusBlocAdapter::change(int baudRate, const QString& mode, int slaveId,
                                          const QStringList& boundedDevices)
{
    if (!m_bloc) {
        Q_EMIT saveFailed(m_failure);
        return;
    }
    const std::optional<HostDeviceMode> hostMode = hostDeviceModeFromName(mode);
    if (!hostMode || baudRate <= 0 || slaveId < 0 || slaveId > 255) {
        Q_EMIT saveFailed(QStringLiteral("Invalid settings: baud rate %1, mode \"%2\", slave %3")
                              .arg(baudRate)
                              .arg(mode)
                              .arg(slaveId));
        return;
    }
    QList<Bda> devices;
    try {
        for (const QString& mac : boundedDevices) {
            devices << Bda::fromMac(normalizeMac(mac));
        }
    } catch (const std::exception& error) {
        Q_EMIT saveFailed(QString::fromUtf8(error.what()));
        return;
    }
    setSavePending(true);
    m_bloc->add(ChangeHostDeviceState{HostDeviceState(HostDeviceSettings{baudRate, *hostMode, slaveId}, devices)});
}

void HostDeviceDataBusBlocAdapter::reboot()
{
    if (m_bloc) {
        m_bloc->add(RebootHostDevice{});
    }
}

void HostDeviceDataBusBlocAdapter::reset()
{
    if (m_bloc) {
        m_bloc->add(ResetHostBoundedDevices{});
    }
}

QVariantList HostDeviceDataBusBlocAdapter::candidates(const QVariantList& devices, const QString& hostKey)
{
    const QString host = normalizeMac(hostKey);
    QVariantList result;
    for (const QVariant& value : devices) {
        const std::optional<Device> device = deviceFromValue(value);
        if (device && normalizeMac(device->key().str) != host) {
            result << value;
        }
    }
    return result;
}

} // namespace korvane
