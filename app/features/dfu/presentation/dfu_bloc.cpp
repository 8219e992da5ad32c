/*
 * Lets the user pick a firmware file, checks it, hands it to the repository and turns the progress
 * reports that come back into states. A pick is kept only once its kind and, for an image, its
 * tags have passed, and an update then works on its own copy of that pick. The start handler stays
 * suspended until the progress stream or the state machine is closed. It shares the stop flag and
 * a weak reference to the stream with the stop handler, so a stop counts whether it comes before
 * or after the stream exists.
 */
#include "app/features/dfu/presentation/dfu_bloc.h"

#include "app/features/dfu/domain/argument_error.h"
#include "app/features/dfu/domain/dfu_refused.h"
#include "app/features/dfu/domain/firmware_file_rule.h"
#include "base/async/signal_wait.h"

#include <QLoggingCategory>

#include <qcoro/qcorosignal.h>

Q_LOGGING_CATEGORY(lcDfuBloc, "korvane.dfu.bloc")

namespace korvane {

QString stateName(const DfuState& state)
{
    // the spellings of "DfuProgresChanged" and "DfuprogressError" are kept on purpose (logs, tests)
    static const char* const names[] = {"DfuStandby", "DfuFileSelected", "DfuFileSelectionFailed", "DfuProgresChanged",
        "DfuSuccess", "DfuprogressError", "DfuFileNotFound"};
    // The variant's index picks the name, so the table must keep the order of the alternatives in
    // DfuState: DfuSuccess is alternative 4 and names[4]. A state added to the variant needs its
    // name at the same place.
    return QString::fromLatin1(names[state.index()]);
}

DfuBloc::DfuBloc(std::shared_ptr<IDfuRepository> repository, std::shared_ptr<FilePicker> picker,
    std::shared_ptr<FirmwareFolder> folder, DfuBlocTimings timings)
    : Bloc(DfuStandby{})
    , m_repository(std::move(repository))
    , m_picker(std::move(picker))
    , m_folder(std::move(folder))
    , m_timings(timings)
{
    on<SelectDfuFile>([this](SelectDfuFile) { return onSelectFile(); });
    on<StartDfuEvent>([this](StartDfuEvent event) { return onStart(std::move(event.key)); });
    // onStop() is a plain function, so this lambda is itself a coroutine, to hand back a task as
    // the other two handlers do.
    on<StopDfuEvent>([this](StopDfuEvent) -> QCoro::Task<> {
        onStop();
        co_return;
    });
}

void DfuBloc::rejectSelectedFile(DfuFileSelectionFailure reason, std::optional<GblFault> fault)
{
    emit(DfuFileSelectionFailed{reason, fault});
    // m_file still holds the earlier good pick, because onSelectFile() stores a new one only at
    // its end. With a.gbl chosen and a bad b.gbl picked, the states are DfuFileSelectionFailed,
    // then DfuFileSelected for a.gbl.
    if (m_file) {
        emit(DfuFileSelected{m_file->name, m_file->size});
    } else {
        emit(DfuStandby{});
    }
}

QCoro::Task<> DfuBloc::onSelectFile()
{
    const QString startFolder = m_folder ? m_folder->startFolder() : QString();
    std::optional<PickedFile> picked;
    try {
        picked = co_await m_picker->pickFile(startFolder);
    } catch (const std::exception& error) {
        qCDebug(lcDfuBloc) << "File picker failed:" << error.what();
        rejectSelectedFile(DfuFileSelectionFailure::unreadable);
        co_return;
    }
    if (!picked) {
        co_return; // cancelled
    }
    // The path is handed over before the file is checked, so a pick that is refused below counts
    // for the folder too.
    if (m_folder) {
        m_folder->remember(picked->path);
    }
    const FirmwareFileKind kind = firmwareFileKind(picked->name);
    if (kind == FirmwareFileKind::other) {
        rejectSelectedFile(DfuFileSelectionFailure::unsupported);
        co_return;
    }
    // Only an image is opened here; another accepted kind is taken on its name alone.
    if (kind == FirmwareFileKind::image) {
        // an image is checked as its loader will check it, so that a bad one is refused at once
        std::optional<GblFault> fault;
        try {
            fault = findGblFaultInFile(picked->path);
        } catch (const std::exception& error) {
            qCDebug(lcDfuBloc) << "The picked image cannot be read:" << error.what();
            rejectSelectedFile(DfuFileSelectionFailure::unreadable);
            co_return;
        }
        if (fault) {
            qCDebug(lcDfuBloc).noquote()
                << QStringLiteral("Refused %1: %2").arg(picked->name, describeGblFault(*fault));
            rejectSelectedFile(DfuFileSelectionFailure::invalidImage, fault);
            co_return;
        }
    }
    m_file = std::move(picked);
    emit(DfuFileSelected{m_file->name, m_file->size});
}

QCoro::Task<> DfuBloc::onStart(DeviceKey key)
{
    if (!m_file) {
        emit(DfuFileNotFound{});
        co_return;
    }
    // the file of this update, even if another one is picked meanwhile
    const PickedFile file = *m_file;
    // Cleared before the first suspension: a stop left over from an earlier update would otherwise
    // end this one as soon as its stream arrives.
    m_stopRequested = false;
    // Shown before the repository is asked, so the page already counts as running during the
    // connect and the checks.
    emit(DfuProgresChanged{0, file.name, file.size});

    std::shared_ptr<DfuProgressChannel> channel;
    try {
        channel = co_await m_repository->updateFirmware(file.path, key.str);
    } catch (const DfuRefused& refusal) {
        qCDebug(lcDfuBloc).noquote() << refusal.text();
        emit(DfuprogressError{0, refusal.shownMessage(), refusal.reason(), refusal.fault()});
        co_return;
    } catch (const ArgumentError& error) {
        qCDebug(lcDfuBloc).noquote() << error.toString();
        emit(DfuprogressError{0, error.message(), std::nullopt});
        co_return;
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        qCDebug(lcDfuBloc).noquote() << text;
        emit(DfuprogressError{0, text, std::nullopt});
        co_return;
    }
    if (!channel) {
        co_return;
    }
    // The member does not keep the stream alive; the local pointer does, for as long as this
    // handler runs.
    m_update = channel;
    // A stop during the wait above had no stream of this update to reach and could only set the
    // flag, so it is passed on here.
    if (m_stopRequested || isClosed()) {
        // left while the update was being started
        channel->requestStop();
    }

    // The running handler keeps this state machine alive; after close() its states are dropped.
    QObject receiver;
    // The connection is tied to a local of this coroutine, so it ends with the handler and no
    // later report reaches this object through it.
    QObject::connect(channel.get(), &DfuProgressChannel::progress, &receiver, [this, file](const DFUProgress& report) {
        switch (report.state) {
        case DFUState::uploading:
            emit(DfuProgresChanged{report.percent, file.name, file.size, report.part, report.parts});
            break;
        case DFUState::failed:
            emit(DfuprogressError{report.percent, report.message, report.reason});
            break;
        case DFUState::completed:
            emit(DfuSuccess{file.name, file.size});
            break;
        // A report in another state gives standby. m_file is left alone, so a later StartDfuEvent
        // still finds the pick.
        default:
            emit(DfuStandby{});
            break;
        }
    });
    // Closing the state machine does not wake a wait on the stream, hence the time limit: with the
    // default 1000 ms the loop looks at isClosed() about once a second even when no signal comes.
    while (!channel->isClosed() && !isClosed()) {
        SignalWait signalWait(channel.get(), &DfuProgressChannel::closed, m_timings.progressPoll);
        co_await signalWait;
    }
    if (!channel->isClosed()) {
        // closed meanwhile: nobody follows the update any more
        channel->requestStop();
    }
}

// Only asks for the stop and emits no state itself; the page changes when the stream reports. The
// flag is set even without a stream, for an update that is still being started.
void DfuBloc::onStop()
{
    m_stopRequested = true;
    if (const auto channel = m_update.lock()) {
        channel->requestStop();
    }
}

} // namespace korvane
