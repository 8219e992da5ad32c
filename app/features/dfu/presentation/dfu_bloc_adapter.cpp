/*
 * Gives the update page the current state as plain properties and passes the page's actions on as
 * events. The getters keep no data of their own: they work out their answers from current(), so
 * they agree with one another after a state change. Three of the states are also turned into
 * signals, for things the page has to react to once. Without a registered state machine the
 * actions do nothing.
 */
#include "app/features/dfu/presentation/dfu_bloc_adapter.h"

#include "app/di/service_locator.h"
#include "app/features/connect/domain/i_connect_repository.h"

#include <QLoggingCategory>

// The category is defined in dfu_bloc.cpp, so the adapter logs under the same name as the state
// machine.
Q_DECLARE_LOGGING_CATEGORY(lcDfuBloc)

namespace korvane {

namespace {

    // Takes the key by value, as the caller does not wait and its argument may be gone when the
    // coroutine resumes. Nobody receives an error from the task either, so both handlers end it
    // here.
    QCoro::Task<> disconnectDetached(DeviceKey key)
    {
        try {
            if (!sl().isRegistered<IConnectRepository>()) {
                co_return;
            }
            // The local pointer holds the repository until the disconnect has finished.
            std::shared_ptr<IConnectRepository> repository = sl().get<IConnectRepository>();
            co_await repository->disconnect(key);
        } catch (const std::exception& error) {
            qCDebug(lcDfuBloc) << "Releasing the link after the update failed:" << error.what();
        } catch (...) {
        }
    }

} // namespace

DfuBlocAdapter::DfuBlocAdapter(QObject* parent)
    : PageBlocAdapter(parent)
{
}

// the page is left: an update must not go on unseen (the base then closes the machine)
DfuBlocAdapter::~DfuBlocAdapter() { stop(); }

std::shared_ptr<DfuBloc> DfuBlocAdapter::makeBloc()
{
    // the page shown outside its module: it stays in DfuStandby, not ready
    return fromSl("The update page is shown without its module: no DfuBloc is registered");
}

void DfuBlocAdapter::afterState(const DfuState& state)
{
    if (std::holds_alternative<DfuSuccess>(state)) {
        Q_EMIT updateSucceeded();
    } else if (std::holds_alternative<DfuprogressError>(state)) {
        Q_EMIT updateFailed();
    } else if (std::holds_alternative<DfuFileSelectionFailed>(state)) {
        // DfuBloc follows this state at once with DfuFileSelected or DfuStandby, so the page
        // should read the reason when this signal comes.
        Q_EMIT fileRejected();
    }
}

// False after DfuprogressError, which carries no file name or size to show.
bool DfuBlocAdapter::hasFile() const
{
    return std::holds_alternative<DfuFileSelected>(current()) || running() || succeeded();
}

bool DfuBlocAdapter::canStart() const { return std::holds_alternative<DfuFileSelected>(current()) || succeeded(); }

// The requires test is settled at compile time for each alternative of the variant. A state with a
// fileName member returns it and the others give an empty string, so a new state with that member
// needs no change here.
QString DfuBlocAdapter::fileName() const
{
    return std::visit(
        [](const auto& s) -> QString {
            if constexpr (requires { s.fileName; }) {
                return s.fileName;
            } else {
                return {};
            }
        },
        current());
}

// Works like fileName(), by the presence of a size member.
qint64 DfuBlocAdapter::fileSize() const
{
    return std::visit(
        [](const auto& s) -> qint64 {
            if constexpr (requires { s.size; }) {
                return s.size;
            } else {
                return 0;
            }
        },
        current());
}

// A failure keeps the percentage it was reported with, so the bar can stay where the update broke
// off. DfuSuccess has no such field and counts as 100.
int DfuBlocAdapter::percent() const
{
    if (const auto* progress = std::get_if<DfuProgresChanged>(&current()))
        return progress->percent;
    if (const auto* error = std::get_if<DfuprogressError>(&current()))
        return error->percent;
    if (std::holds_alternative<DfuSuccess>(current()))
        return 100;
    return 0;
}

// Outside a running update part() and parts() both fall back to 1, which reads as part 1 of 1.
int DfuBlocAdapter::part() const
{
    const auto* progress = std::get_if<DfuProgresChanged>(&current());
    return progress != nullptr ? progress->part : 1;
}

int DfuBlocAdapter::parts() const
{
    const auto* progress = std::get_if<DfuProgresChanged>(&current());
    return progress != nullptr ? progress->parts : 1;
}

QVariant DfuBlocAdapter::message() const
{
    if (const auto* error = std::get_if<DfuprogressError>(&current()); error != nullptr && error->message) {
        return *error->message;
    }
    // An invalid QVariant arrives in QML as undefined, which the page can tell from an empty
    // message.
    return {};
}

QString DfuBlocAdapter::failureReason() const
{
    if (const auto* error = std::get_if<DfuprogressError>(&current()); error != nullptr && error->reason) {
        return failureReasonKey(*error->reason);
    }
    return {};
}

QString DfuBlocAdapter::selectionFailure() const
{
    if (const auto* failed = std::get_if<DfuFileSelectionFailed>(&current())) {
        // Without a default branch the compiler can warn here when the enum gets a new value.
        switch (failed->failure) {
        case DfuFileSelectionFailure::unsupported:
            return QStringLiteral("unsupported");
        case DfuFileSelectionFailure::unreadable:
            return QStringLiteral("unreadable");
        case DfuFileSelectionFailure::invalidImage:
            return QStringLiteral("invalidImage");
        }
    }
    return {};
}

// Two states can carry a fault: a refused pick and an update refused before sending. Either may
// also have none, so callers must test the result.
std::optional<GblFault> DfuBlocAdapter::fault() const
{
    if (const auto* failed = std::get_if<DfuFileSelectionFailed>(&current())) {
        return failed->fault;
    }
    if (const auto* error = std::get_if<DfuprogressError>(&current())) {
        return error->fault;
    }
    return std::nullopt;
}

QString DfuBlocAdapter::imageProblem() const
{
    const auto found = fault();
    return found ? gblProblemKey(found->problem) : QString();
}

QString DfuBlocAdapter::imageTag() const
{
    const auto found = fault();
    // The tag means something for these two problems only; for the others the default 0 would show
    // as a tag "0x00000000".
    if (!found || (found->problem != GblProblem::tagPastEnd && found->problem != GblProblem::tagOutOfOrder)) {
        return {};
    }
    // Eight hex digits, padded with zeros: tag 0xA1B gives "0x00000A1B". Only the digits go
    // through toUpper(), so the "x" of the prefix stays small.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(found->tag, 8, 16, QLatin1Char('0')).toUpper();
}

void DfuBlocAdapter::selectFile()
{
    if (bloc())
        bloc()->add(SelectDfuFile{});
}

void DfuBlocAdapter::start(const QString& deviceKey)
{
    if (bloc())
        bloc()->add(StartDfuEvent{DeviceKey{deviceKey}});
}

// The destructor calls this too, so it has to cope with there being no state machine.
void DfuBlocAdapter::stop()
{
    if (bloc())
        bloc()->add(StopDfuEvent{});
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void DfuBlocAdapter::releaseConnection(const QString& deviceKey) { disconnectDetached(DeviceKey{deviceKey}); }

} // namespace korvane
