/*
 * Stands between one gateway settings page and its state machine: the page's calls become events,
 * and each state that comes back becomes properties and signals. Values are read straight from the
 * current state, so they need no copies here. A save is the exception, since its outcome shows
 * only in a later state: change() notes what was asked and marks the save pending, and
 * afterState() settles it with saveConfirmed() or saveFailed(). After an incomplete save,
 * saveDifferences() compares the noted request with the state read back.
 */
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/presentation/device_info.h"
#include "app/features/device/presentation/scan/display_order.h"
#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"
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

// Sends the read asked for before the object was complete. Several early fetch() calls set the
// same flag, so they end in one read here.
void HostDeviceDataBusBlocAdapter::started()
{
    if (m_fetchRequested) {
        m_fetchRequested = false;
        fetch();
    }
}

// Settles a pending save from the states that follow it. A fetched state without `saved` belongs
// to a plain read or a clear and leaves the save pending; one with `saved`, or an error state,
// ends it.
void HostDeviceDataBusBlocAdapter::afterState(const HostDeviceDataBusState& state)
{
    const auto* fetched = std::get_if<HostDeviceStateFetched>(&state);
    if (fetched) {
        Q_EMIT stateRead();
    }
    if (std::holds_alternative<FetchingHostDeviceState>(state)) {
        // A new sequence has begun, so an earlier save's error no longer counts. No signal is
        // needed for the flag: errorEndedASave() also requires the Error view, and this state
        // gives Progress.
        m_errorEndedASave = false;
    }
    if (!m_savePending) {
        return;
    }
    if (fetched) {
        if (!fetched->saved) {
            return; // not the read-back of the save
        }
        // Cleared before the outcome signals, so a handler of saveConfirmed() or saveFailed()
        // already reads savePending as false.
        setSavePending(false);
        if (*fetched->saved) {
            Q_EMIT saveConfirmed();
        } else if (!fetched->failure.isEmpty()) {
            Q_EMIT saveFailed(fetched->failure + QStringLiteral("; the gateway holds ") + fetched->state.toString());
        } else {
            Q_EMIT saveFailed(
                QStringLiteral("The gateway did not take the change; it holds ") + fetched->state.toString());
        }
    } else if (isErrorState(state)) {
        setSavePending(false);
        // Set before both signals: bindings on errorEndedASave are evaluated again through
        // stateChanged, and a saveFailed() handler finds it true.
        m_errorEndedASave = true;
        Q_EMIT stateChanged(); // errorEndedASave
        // An error without a message is reported by its state's name, such as
        // "HostDeviceWriteErrorState", so the page never gets an empty text.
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

// The last branch takes the four error states together. A state type added to the variant without
// a branch of its own would therefore show as Error.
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
            } else {
                return Error;
            }
        },
        current());
}

QString HostDeviceDataBusBlocAdapter::errorStateName() const
{
    return view() == Error ? stateName(current()) : QString();
}

QString HostDeviceDataBusBlocAdapter::message() const { return errorMessage(current()); }

bool HostDeviceDataBusBlocAdapter::saveIncomplete() const
{
    const auto* fetched = std::get_if<HostDeviceStateFetched>(&current());
    // Comparing the optional with false is not the same as negating it: an absent `saved` (a plain
    // read) is unequal to false and gives no incomplete save. Requiring m_asked lets
    // saveDifferences() dereference it.
    return fetched && fetched->saved == false && m_asked;
}

QString HostDeviceDataBusBlocAdapter::saveFailure() const
{
    const auto* fetched = std::get_if<HostDeviceStateFetched>(&current());
    return saveIncomplete() ? fetched->failure : QString();
}

namespace {

    QStringList macTexts(const QList<Bda>& devices)
    {
        QStringList macs;
        for (const Bda& bda : devices) {
            macs << bda.toMac();
        }
        return macs;
    }

} // namespace

// Lists only what differs, in a fixed order: mode, baud rate, slave, then the sensors. With 9600
// asked and 19200 held, the baud rate entry is {"field": "baudRate", "asked": "9600", "held":
// "19200"}.
QVariantList HostDeviceDataBusBlocAdapter::saveDifferences() const
{
    if (!saveIncomplete()) {
        return {};
    }
    // saveIncomplete() has just shown that the current state is a fetched one and that m_asked is
    // set, so neither access can fail.
    const HostDeviceState& held = std::get<HostDeviceStateFetched>(current()).state;
    const HostDeviceState& asked = *m_asked;
    const HostDeviceStateDifference difference = differenceBetween(asked, held);
    QVariantList entries;
    const auto setting = [&entries](const char* field, const QString& wanted, const QString& holds) {
        entries << QVariantMap{{QStringLiteral("field"), QLatin1String(field)}, {QStringLiteral("asked"), wanted},
            {QStringLiteral("held"), holds}};
    };
    if (difference.mode) {
        setting("mode", hostDeviceModeName(asked.settings().mode), hostDeviceModeName(held.settings().mode));
    }
    if (difference.baudRate) {
        setting("baudRate", QString::number(asked.settings().baudRate), QString::number(held.settings().baudRate));
    }
    if (difference.slaveId) {
        setting("slaveId", QString::number(asked.settings().slaveId), QString::number(held.settings().slaveId));
    }
    // Here "held" is a number, the count of sensors bound now, while in the settings entries it is
    // text and in the order entry a list.
    if (!difference.notBound.isEmpty()) {
        entries << QVariantMap{{QStringLiteral("field"), QStringLiteral("notBound")},
            {QStringLiteral("macs"), macTexts(difference.notBound)},
            {QStringLiteral("held"), int(held.boundedDevices().size())},
            // a sequence stopped by a failure says nothing of the gateway's slots
            {QStringLiteral("slotsFull"), difference.slotsFull && saveFailure().isEmpty()}};
    }
    if (!difference.notAsked.isEmpty()) {
        entries << QVariantMap{
            {QStringLiteral("field"), QStringLiteral("notAsked")}, {QStringLiteral("macs"), macTexts(difference.notAsked)}};
    }
    if (difference.order) {
        entries << QVariantMap{{QStringLiteral("field"), QStringLiteral("order")},
            {QStringLiteral("asked"), macTexts(asked.boundedDevices())},
            {QStringLiteral("held"), macTexts(held.boundedDevices())}};
    }
    return entries;
}

// Null in every state but HostDeviceStateFetched, so the getters below fall back to zero, "lls"
// and empty during each later read and after an error too. The pointer refers into the current
// state; don't keep it across a state change.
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
    const HostDeviceState* state = fetched();
    return state ? macTexts(state->boundedDevices()) : QStringList();
}

// With a state machine the read is sent at once; before completion it is put off to started().
// Once the object is complete without a state machine, the call does nothing.
void HostDeviceDataBusBlocAdapter::fetch()
{
    if (bloc()) {
        bloc()->add(FetchHostDeviceState{});
    } else if (!isComplete()) {
        // asked before the view finished making this object: read once it has
        m_fetchRequested = true;
    }
}

// Checks everything before it touches the pending flag or m_asked, so a refused change sends
// nothing and leaves the previous request's record as it was.
void HostDeviceDataBusBlocAdapter::change(
    int baudRate, const QString& mode, int slaveId, const QStringList& boundedDevices)
{
    if (!bloc()) {
        Q_EMIT saveFailed(failure());
        return;
    }
    const std::optional<HostDeviceMode> hostMode = hostDeviceModeFromName(mode);
    // Slave numbers 0 and 255 pass and 256 does not; a baud rate must be above zero. change(0,
    // "modbus", 1, …) ends with: Invalid settings: baud rate 0, mode "modbus", slave 1.
    if (!hostMode || baudRate <= 0 || slaveId < 0 || slaveId > 255) {
        Q_EMIT saveFailed(QStringLiteral("Invalid settings: baud rate %1, mode \"%2\", slave %3")
                              .arg(baudRate)
                              .arg(mode)
                              .arg(slaveId));
        return;
    }
    QList<Bda> devices;
    // One MAC text that cannot be parsed refuses the whole save, so a list with a sensor left out
    // is never sent.
    try {
        for (const QString& mac : boundedDevices) {
            devices << Bda::fromMac(normalizeMac(mac));
        }
    } catch (const std::exception& error) {
        Q_EMIT saveFailed(QString::fromUtf8(error.what()));
        return;
    }
    // Both the flag and m_asked must be set before the event is added: afterState() ignores
    // outcomes while no save is pending, and the differences are taken against m_asked.
    setSavePending(true);
    m_asked = HostDeviceState(HostDeviceSettings{baudRate, *hostMode, slaveId}, devices);
    bloc()->add(ChangeHostDeviceState{*m_asked});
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

// Returns the matching values themselves, unchanged and in their given order; a value that holds
// no Device is skipped.
QVariantList HostDeviceDataBusBlocAdapter::candidates(const QVariantList& devices, const QString& hostKey)
{
    const QString host = normalizeMac(hostKey);
    QVariantList result;
    for (const QVariant& value : devices) {
        const std::optional<Device> device = deviceFromValue(value);
        // the sensors the home page lists: known hardware with a name, never the phantom host
        if (device && device->isTelemetry() && device->metrics().deviceName
            && !isPhantomHostDevice(device->key().str) && normalizeMac(device->key().str) != host) {
            result << value;
        }
    }
    return result;
}

} // namespace korvane
