#include "app/features/bluetooth_status/presentation/bluetooth_status_bloc.h"

namespace korvane {

QString stateName(const BluetoothStatusState& state)
{
    static const char* const names[]
        = {"BluetoothStatusInitial", "BluetoothStatusLoading", "BluetoothStatusEnabled", "BluetoothStatusDisabled"};
    return QString::fromLatin1(names[state.index()]);
}

BluetoothStatusBloc::BluetoothStatusBloc(std::shared_ptr<BluetoothStatusRepository> repository)
    : Bloc(BluetoothStatusInitial{})
    , m_repository(std::move(repository))
{
    on<BluetoothStatusChanged>([this](BluetoothStatusChanged event) -> QCoro::Task<> {
        switch (event.status) {
        case BluetoothStatus::enabled:
            emit(BluetoothStatusEnabled{});
            break;
        case BluetoothStatus::disabled: {
            // the cause comes a moment later: the system is asked (the same cause is kept meanwhile)
            const auto* before = std::get_if<BluetoothStatusDisabled>(&state());
            emit(BluetoothStatusDisabled{before ? before->cause : std::nullopt});
            const auto repository = m_repository;
            const std::optional<BleUnusableCause> cause = co_await repository->disabledCause();
            add(BluetoothDisabledCause{cause});
            break;
        }
        case BluetoothStatus::unavailable:
        case BluetoothStatus::unknown:
            emit(BluetoothStatusLoading{});
            break;
        }
        co_return;
    });
    on<BluetoothDisabledCause>([this](BluetoothDisabledCause event) -> QCoro::Task<> {
        // a cause that arrives after the adapter came back changes nothing
        const auto* disabled = std::get_if<BluetoothStatusDisabled>(&state());
        if (disabled != nullptr && disabled->cause != event.cause)
            emit(BluetoothStatusDisabled{event.cause});
        co_return;
    });
    on<CheckBluetoothStatus>([this](CheckBluetoothStatus) -> QCoro::Task<> {
        const BluetoothStatus status = co_await m_repository->bluetoothStatus();
        add(BluetoothStatusChanged{status});
    });
    on<EnableBluetooth>([this](EnableBluetooth) -> QCoro::Task<> {
        // Where the system lets the program switch the adapter on, the change arrives on the
        // stream; either way the status is checked again (the user may have switched it on).
        const auto repository = m_repository;
        co_await repository->requestEnable();
        add(CheckBluetoothStatus{});
    });
    // the stream's values arrive after construction, when the bloc is already shared
    m_statusSubscription = m_repository->streamBluetoothStatus([this](BluetoothStatus status) {
        if (status == BluetoothStatus::enabled || status == BluetoothStatus::disabled) {
            add(BluetoothStatusChanged{status});
        }
    });
}

QCoro::Task<> BluetoothStatusBloc::close()
{
    m_statusSubscription.cancel();
    co_await Bloc::close();
}

} // namespace korvane
