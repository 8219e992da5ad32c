/*
 * Runs the host settings page's gateway operations as events and turns their outcomes into states.
 * Change, fetch and reset emit the fetching state, start a sequence and pass it to run(), which
 * emits either the fetched state or an error state chosen by exception type. A change that stopped
 * part way but could be read back still ends as a fetched state, carrying the failure's text.
 * Reboot is detached from its handler and emits nothing. The sequences work on their own shared
 * pointer to the repository, not on the bloc.
 */
#include "app/features/host_device_data_bus/presentation/host_device_data_bus_bloc.h"

#include "app/common/errors/error_handlers.h"
#include "app/features/host_device_data_bus/domain/host_device_failures.h"
#include "app/features/host_device_data_bus/domain/host_device_state_sequences.h"

#include <QLoggingCategory>

namespace korvane {

namespace {

    Q_LOGGING_CATEGORY(lcHostSettings, "korvane.host.settings")

    // Runs the reboot request to its end; the gateway usually restarts without a usable answer, so
    // its outcome is only logged.
    QCoro::Task<> rebootInBackground(std::shared_ptr<IHostDeviceDataBusRepository> repository)
    {
        // No caller awaits this task, so an exception that left it would be seen by nobody. The
        // repository parameter lives in the coroutine's frame and keeps the object alive even if
        // the bloc is gone before the request ends.
        try {
            co_await repository->rebootDevice();
        } catch (const std::exception& error) {
            qCDebug(lcHostSettings, "The reboot request ended with: %s", error.what());
        } catch (...) {
            qCDebug(lcHostSettings, "The reboot request ended with an unknown error");
        }
    }

    QCoro::Task<HostDeviceStateFetched> readState(std::shared_ptr<IHostDeviceDataBusRepository> repository)
    {
        HostDeviceState state = co_await fetchHostDeviceState(repository);
        // The empty optional marks a plain read: no change was asked for, so there is no verdict
        // on whether one was saved.
        co_return HostDeviceStateFetched{std::move(state), std::nullopt, {}};
    }

    // Reports the failure that stopped a change, as a failure that ends a sequence is reported.
    void reportStoppedChange(const std::exception_ptr& failure)
    {
        // Rethrowing is how a stored exception gets sorted by type. The failure was returned as a
        // value and not thrown, so the handlers in run() never see it and it has to be reported
        // here.
        try {
            std::rethrow_exception(failure);
        } catch (const HostDeviceFailure& hostFailure) {
            FailureHandler::instance().handleFailure(hostFailure);
        } catch (const std::exception& error) {
            qCWarning(lcHostSettings, "A gateway change failed: %s", error.what());
        } catch (...) {
            qCWarning(lcHostSettings, "A gateway change failed with an unknown error");
        }
    }

    QCoro::Task<HostDeviceStateFetched> changeState(
        std::shared_ptr<IHostDeviceDataBusRepository> repository, HostDeviceState wanted)
    {
        const HostDeviceChange change = co_await changeHostDeviceState(repository, std::move(wanted));
        if (change.failure) {
            reportStoppedChange(change.failure);
        }
        // Also true after a stopped change, which then logs both its failure and what the gateway
        // holds. With no failure, it means each request was answered but the state read back
        // differs, and the message below is empty.
        if (!change.saved) {
            qCInfo(lcHostSettings, "The gateway did not take the change; it holds %s",
                qPrintable(change.readBack.toString()));
        }
        co_return HostDeviceStateFetched{change.readBack, change.saved, errorMessageOf(change.failure)};
    }

    QCoro::Task<HostDeviceStateFetched> resetState(std::shared_ptr<IHostDeviceDataBusRepository> repository)
    {
        // A failed clear skips the read and reaches run() as an exception; unlike a change, a
        // reset does not read the state back after a failure.
        HostDeviceState state = co_await resetHostBoundedDevices(repository);
        co_return HostDeviceStateFetched{std::move(state), std::nullopt, {}};
    }

} // namespace

QString stateName(const HostDeviceDataBusState& state)
{
    // "HostDeviceImcorrectResponseState" is spelt so on purpose (logs, tests)
    static const char* const names[]
        = {"HostDeviceDataBusInitial", "FetchingHostDeviceState", "HostDeviceStateFetched", "HostDeviceWriteErrorState",
            "HostDeviceImcorrectResponseState", "IncorrectHostDeviceState", "HostDeviceDataBusErrorState"};
    // The variant's index picks the name, so the table must follow the order of the alternatives.
    // This check compares only the counts: two swapped names would still compile.
    static_assert(std::size(names) == std::variant_size_v<HostDeviceDataBusState>);
    return QString::fromLatin1(names[state.index()]);
}

QString errorMessage(const HostDeviceDataBusState& state)
{
    return std::visit(
        [](const auto& s) {
            // Decided at compile time for each alternative, so a new state with a message member
            // needs no change here. std::visit requires one return type for all alternatives, so
            // that member must be a QString.
            if constexpr (requires { s.message; }) {
                return s.message;
            } else {
                return QString();
            }
        },
        state);
}

bool isErrorState(const HostDeviceDataBusState& state)
{
    // Unlike errorMessage(), this list is kept by hand: a new error state has to be added or it
    // counts as a normal one.
    return std::holds_alternative<HostDeviceWriteErrorState>(state)
        || std::holds_alternative<HostDeviceImcorrectResponseState>(state)
        || std::holds_alternative<IncorrectHostDeviceState>(state)
        || std::holds_alternative<HostDeviceDataBusErrorState>(state);
}

HostDeviceDataBusBloc::HostDeviceDataBusBloc(std::shared_ptr<IHostDeviceDataBusRepository> repository)
    : Bloc(HostDeviceDataBusInitial{})
    , m_repository(std::move(repository))
{
    // The lambdas are not coroutines themselves; they only return the member's task, so their
    // captures need not outlive the call.
    on<ChangeHostDeviceState>([this](ChangeHostDeviceState event) { return onChange(std::move(event.state)); });
    on<FetchHostDeviceState>([this](FetchHostDeviceState) { return onFetch(); });
    on<RebootHostDevice>([this](RebootHostDevice) { return onReboot(); });
    on<ResetHostBoundedDevices>([this](ResetHostBoundedDevices) { return onReset(); });
}

QCoro::Task<> HostDeviceDataBusBloc::onChange(HostDeviceState state)
{
    // Must come before the sequence is created: a QCoro task starts running when it is called, so
    // the first request may already be under way on the next line.
    emit(FetchingHostDeviceState{});
    QCoro::Task<HostDeviceStateFetched> sequence = changeState(m_repository, std::move(state));
    co_await run(std::move(sequence));
}

QCoro::Task<> HostDeviceDataBusBloc::onFetch()
{
    emit(FetchingHostDeviceState{});
    QCoro::Task<HostDeviceStateFetched> sequence = readState(m_repository);
    co_await run(std::move(sequence));
}

QCoro::Task<> HostDeviceDataBusBloc::onReboot()
{
    // not awaited: the handler ends now and the request finishes on its own
    rebootInBackground(m_repository);
    // Makes this function a coroutine; with no state emitted, the page keeps showing what it had
    // before the reboot.
    co_return;
}

QCoro::Task<> HostDeviceDataBusBloc::onReset()
{
    emit(FetchingHostDeviceState{});
    QCoro::Task<HostDeviceStateFetched> sequence = resetState(m_repository);
    co_await run(std::move(sequence));
}

QCoro::Task<> HostDeviceDataBusBloc::run(QCoro::Task<HostDeviceStateFetched> sequence)
{
    try {
        // Awaiting rethrows here whatever ended the sequence, so this one try block serves change,
        // fetch and reset alike. The specific failures are listed ahead of std::exception because
        // handlers are tried in order.
        HostDeviceStateFetched fetched = co_await std::move(sequence);
        emit(std::move(fetched));
    } catch (const WriteFailure& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(HostDeviceWriteErrorState{failure.message()});
    } catch (const IncorrectResponse& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(HostDeviceImcorrectResponseState{failure.message()});
    } catch (const IncorrectHostDevice& failure) {
        FailureHandler::instance().handleFailure(failure);
        emit(IncorrectHostDeviceState{failure.message()});
    } catch (const std::exception& error) {
        // outside the host failures: a page left spinning would never recover, so the error
        // is shown with its message and the page offers to read the gateway again
        qCWarning(lcHostSettings, "A gateway sequence failed: %s", error.what());
        emit(HostDeviceDataBusErrorState{QString::fromUtf8(error.what())});
    }
}

} // namespace korvane
