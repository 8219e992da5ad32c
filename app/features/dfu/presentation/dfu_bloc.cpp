#include "app/features/dfu/presentation/dfu_bloc.h"

#include "app/features/dfu/domain/argument_error.h"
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
    return QString::fromLatin1(names[state.index()]);
}

DfuBloc::DfuBloc(std::shared_ptr<IDfuRepository> repository, std::shared_ptr<FilePicker> picker, DfuBlocTimings timings)
    : Bloc(DfuStandby{})
    , m_repository(std::move(repository))
    , m_picker(std::move(picker))
    , m_timings(timings)
{
    on<SelectDfuFile>([this](SelectDfuFile) { return onSelectFile(); });
    on<StartDfuEvent>([this](StartDfuEvent event) { return onStart(std::move(event.key)); });
}

void DfuBloc::rejectSelectedFile(DfuFileSelectionFailure reason)
{
    emit(DfuFileSelectionFailed{reason});
    if (m_file) {
        emit(DfuFileSelected{m_file->name, m_file->size});
    } else {
        emit(DfuStandby{});
    }
}

QCoro::Task<> DfuBloc::onSelectFile()
{
    std::optional<PickedFile> picked;
    try {
        picked = co_await m_picker->pickFile();
    } catch (const std::exception& error) {
        qCDebug(lcDfuBloc) << "File picker failed:" << error.what();
        rejectSelectedFile(DfuFileSelectionFailure::unreadable);
        co_return;
    }
    if (!picked) {
        co_return; // cancelled
    }
    if (!isSelectableFirmwareFile(picked->name)) {
        rejectSelectedFile(DfuFileSelectionFailure::unsupported);
        co_return;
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
    emit(DfuProgresChanged{0, file.name, file.size});

    std::shared_ptr<DfuProgressChannel> channel;
    try {
        channel = co_await m_repository->updateFirmware(file.path, key.str);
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

    // The running handler keeps this state machine alive; after close() its states are dropped.
    QObject receiver;
    QObject::connect(channel.get(), &DfuProgressChannel::progress, &receiver, [this, file](const DFUProgress& report) {
        switch (report.state) {
        case DFUState::uploading:
            emit(DfuProgresChanged{report.percent, file.name, file.size});
            break;
        case DFUState::failed:
            emit(DfuprogressError{report.percent, report.message, report.reason});
            break;
        case DFUState::completed:
            emit(DfuSuccess{file.name, file.size});
            break;
        default:
            emit(DfuStandby{});
            break;
        }
    });
    while (!channel->isClosed() && !isClosed()) {
        SignalWait signalWait(channel.get(), &DfuProgressChannel::closed, m_timings.progressPoll);
        co_await signalWait;
    }
}

} // namespace korvane
