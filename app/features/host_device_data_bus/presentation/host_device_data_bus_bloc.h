#pragma once

#include "base/bloc/bloc.h"
#include "app/features/host_device_data_bus/domain/i_host_device_data_bus_repository.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace korvane {

struct FetchHostDeviceState {};
// writes the settings and the ordered list of bound sensors
struct ChangeHostDeviceState {
    HostDeviceState state;
};
struct RebootHostDevice {};
struct ResetHostBoundedDevices {};
using HostDeviceDataBusEvent
    = std::variant<FetchHostDeviceState, ChangeHostDeviceState, RebootHostDevice, ResetHostBoundedDevices>;

struct HostDeviceDataBusInitial {};
// a read or write sequence is running
struct FetchingHostDeviceState {};
// The gateway's settings and bound sensors as it reported them. Not a constant state: every
// read is published, also when it equals the previous one.
struct HostDeviceStateFetched {
    HostDeviceState state;
    // After a change (ChangeHostDeviceState): whether this state, read back after it, holds what
    // was asked. Absent after a plain read or a clear.
    std::optional<bool> saved;
    // After a change that a failed request stopped part way: the failure's message (the state
    // is then the one read again after it, and `saved` is false). Empty otherwise.
    QString failure;
};
// The host failures' states carry the failure's message for the page to show.
// an exchange failed (WriteFailure)
struct HostDeviceWriteErrorState {
    QString message;
};
// the gateway answered with an empty frame (IncorrectResponse); "Imcorrect" is the name the logs
// and the tests know this state by: kept on purpose
struct HostDeviceImcorrectResponseState {
    QString message;
};
// the gateway could not be reached (IncorrectHostDevice)
struct IncorrectHostDeviceState {
    QString message;
};
// Any other error of a sequence (an answer that cannot be read, a link that is down): its
// message, so that the page can show it and offer to read again.
struct HostDeviceDataBusErrorState {
    QString message;
};
using HostDeviceDataBusState = std::variant<HostDeviceDataBusInitial, FetchingHostDeviceState, HostDeviceStateFetched,
    HostDeviceWriteErrorState, HostDeviceImcorrectResponseState, IncorrectHostDeviceState, HostDeviceDataBusErrorState>;

// The state's type name ("HostDeviceStateFetched", …).
QString stateName(const HostDeviceDataBusState& state);
// Whether the state ends a sequence with an error (the three host failures or any other error).
bool isErrorState(const HostDeviceDataBusState& state);
// The message an error state carries (empty for the other states).
QString errorMessage(const HostDeviceDataBusState& state);

// Reads and writes a host gateway for its settings page. Events are handled as they arrive,
// each on its own; the page offers no action while a sequence runs, so one request is in flight
// at a time.
class HostDeviceDataBusBloc : public Bloc<HostDeviceDataBusEvent, HostDeviceDataBusState> {
public:
    explicit HostDeviceDataBusBloc(std::shared_ptr<IHostDeviceDataBusRepository> repository);

private:
    QCoro::Task<> onChange(HostDeviceState state);
    QCoro::Task<> onFetch();
    // starts the reboot request and ends at once; its outcome is not reported
    QCoro::Task<> onReboot();
    QCoro::Task<> onReset();
    // the state the sequence read back, or the error state of its failure
    QCoro::Task<> run(QCoro::Task<HostDeviceStateFetched> sequence);

    std::shared_ptr<IHostDeviceDataBusRepository> m_repository;
};

} // namespace korvane
