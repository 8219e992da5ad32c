#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"
#include "app/features/host_device_data_bus/presentation/device_selection_lists.h"

namespace korvane {

HostDeviceDataBusBlocAdapter::HostDeviceDataBusBlocAdapter(QObject* parent)
    : PageBlocAdapter(parent)
{
}

std::shared_ptr<HostDeviceDataBusBloc> HostDeviceDataBusBlocAdapter::makeBloc()
{
    return fromSl("The gateway's services are not registered");
}

void HostDeviceDataBusBlocAdapter::started()
{
    if (m_fetchRequested) {
        m_fetchRequested = false;
        fetch();
    }
}

void HostDeviceDataBusBlocAdapter::afterState(const HostDeviceDataBusState& state)
{
    const auto* fetched = std::get_if<HostDeviceStateFetched>(&state);
    if (fetched) {
        Q_EMIT stateRead();
    }
    if (!m_savePending) {
        return;
    }
    if (fetched) {
        if (!fetched->saved) {
            return; // not the read-back of the save
        }
        setSavePending(false);
        if (*fetched->saved) {
            Q_EMIT saveConfirmed();
        } else {
            Q_EMIT saveFailed(
                QStringLiteral("The gateway did not take the change; it holds ") + fetched->state.toString());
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

HostDeviceDataBusBlocAdapter::View HostDeviceDataBusBlocAdapter::view() const
{
    return std::visit(
        [](const auto& state) {
            using S = std::decay_t<decltype(state)>;
            if constexpr (std::is_same_v<S, HostDeviceDataBusInitial>) {
                return Blank;
            } else if constexpr (std::is_same_v<S, FetchingHostDeviceState>) {
                return Progress;
            } else if constexpr (std::is_same_v<S, HostDeviceStateFetched>) {
                return Settings;
            } else if constexpr (std::is_same_v<S, HostDeviceDataBusErrorState>) {
                return Error;
            } else {
                return Unexpected;
            }
        },
        current());
}

QString HostDeviceDataBusBlocAdapter::unexpectedText() const
{
    return view() == Unexpected ? QStringLiteral("Unexpected state: ") + stateName(current()) : QString();
}

QString HostDeviceDataBusBlocAdapter::message() const
{
    const auto* error = std::get_if<HostDeviceDataBusErrorState>(&current());
    return error ? error->message : QString();
}

const HostDeviceState* HostDeviceDataBusBlocAdapter::fetched() const
{
    const auto* fetched = std::get_if<HostDeviceStateFetched>(&current());
    return fetched ? &fetched->state : nullptr;
}

int HostDeviceDataBusBlocAdapter::baudRate() const { return fetched() ? int(fetched()->settings().baudRate) : 0; }

QString HostDeviceDataBusBlocAdapter::mode() const
{
    return hostDeviceModeName(fetched() ? fetched()->settings().mode : HostDeviceMode::lls);
}

int HostDeviceDataBusBlocAdapter::slaveId() const { return fetched() ? fetched()->settings().slaveId : 0; }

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
    if (bloc()) {
        bloc()->add(FetchHostDeviceState{});
    } else if (!isComplete()) {
        // asked before the view finished making this object: read once it has
        m_fetchRequested = true;
    }
}

void HostDeviceDataBusBlocAdapter::change(
    int baudRate, const QString& mode, int slaveId, const QStringList& boundedDevices)
{
    if (!bloc()) {
        Q_EMIT saveFailed(failure());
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
    bloc()->add(ChangeHostDeviceState{HostDeviceState(HostDeviceSettings{baudRate, *hostMode, slaveId}, devices)});
}

void HostDeviceDataBusBlocAdapter::reboot()
{
    if (bloc()) {
        bloc()->add(RebootHostDevice{});
    }
}

void HostDeviceDataBusBlocAdapter::reset()
{
    if (bloc()) {
        bloc()->add(ResetHostBoundedDevices{});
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
