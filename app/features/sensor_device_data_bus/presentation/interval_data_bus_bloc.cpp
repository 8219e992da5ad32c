/*
 * Runs interval reads and writes as a sequence of states. Each event handler emits Fetching,
 * starts the repository operation and passes it to run(), which awaits it under a time limit and
 * ends in Loaded or Error. The written flag passes through unchanged, so either outcome tells
 * whether it came from a write.
 */
#include "app/features/sensor_device_data_bus/presentation/interval_data_bus_bloc.h"

#include "base/async/timeout.h"
#include "app/common/errors/error_handlers.h"
#include "app/features/sensor_device_data_bus/domain/interval_data_bus_failures.h"

namespace korvane {

QString stateName(const IntervalDataBusState& state)
{
    // Indexed by the variant's index(), so the order must match the alternatives of
    // IntervalDataBusState: index 2 is IntervalDataBusLoaded.
    static const char* const names[]
        = {"IntervalDataBusInitialState", "IntervalDataBusFetching", "IntervalDataBusLoaded", "IntervalDataBusError"};
    return QString::fromLatin1(names[state.index()]);
}

QString IntervalDataBusBloc::timeoutText()
{
    return QStringLiteral("Timeout: discoverServices/read не завершились за 25 с (часто на Windows после повторного "
                          "GetGattServicesAsync).");
}

IntervalDataBusBloc::IntervalDataBusBloc(
    std::shared_ptr<IIntervalDataBusRepository> repository, IntervalDataBusBlocTiming timing)
    : Bloc(IntervalDataBusInitialState{})
    , m_repository(std::move(repository))
    , m_timing(timing)
{
    on<ReadIntervalEvent>([this](ReadIntervalEvent) { return onRead(); });
    on<WriteIntervalEvent>([this](WriteIntervalEvent event) { return onWrite(event.interval); });
}

QCoro::Task<> IntervalDataBusBloc::onRead()
{
    emit(IntervalDataBusFetching{});
    co_await run(m_repository->readInterval(), false);
}

QCoro::Task<> IntervalDataBusBloc::onWrite(int interval)
{
    emit(IntervalDataBusFetching{});
    co_await run(m_repository->writeInterval(IntervalDataBusRequest{interval}), true);
}

QCoro::Task<> IntervalDataBusBloc::run(QCoro::Task<IntervalDataBusResponse> operation, bool written)
{
    try {
        // On timeout the callback throws, so expiry lands in the first catch below like a
        // repository failure. The operation is not cancelled, so a write reported as timed out may
        // still reach the device.
        const IntervalDataBusResponse response = co_await withTimeout(std::move(operation), m_timing.operationLimit,
            [] { throw IntervalDataBusTimeoutFailure(timeoutText(), StackTrace::current()); });
        emit(IntervalDataBusLoaded{response.interval, written});
    } catch (const Failure& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(IntervalDataBusError{failure.message(), written});
    } catch (const std::exception& error) {
        emit(IntervalDataBusError{QString::fromUtf8(error.what()), written});
    }
}

} // namespace korvane
