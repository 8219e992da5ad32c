#pragma once

#include "base/bloc/bloc.h"
#include "app/features/device/domain/entities/device.h"
#include "app/features/dfu/data/firmware_folder.h"
#include "app/features/dfu/domain/gbl_image.h"
#include "app/features/dfu/domain/i_dfu_repository.h"
#include "platform/file_picker/file_picker.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace korvane {

// Why a pick was refused: not a firmware file, the picker failed or the file cannot be read, an
// OTA image its loader would refuse.
enum class DfuFileSelectionFailure { unsupported, unreadable, invalidImage };

// Events
struct SelectDfuFile {};
struct StartDfuEvent {
    DeviceKey key;
};
// Stops the running update (the page is left): nothing more is sent once the write under way ended.
struct StopDfuEvent {};
using DfuEvent = std::variant<SelectDfuFile, StartDfuEvent, StopDfuEvent>;

// States
struct DfuStandby {
    bool operator==(const DfuStandby&) const = default;
};
struct DfuFileSelected {
    QString fileName;
    qint64 size = 0;
    bool operator==(const DfuFileSelected&) const = default;
};
struct DfuFileSelectionFailed {
    DfuFileSelectionFailure failure = DfuFileSelectionFailure::unsupported;
    // what is wrong with a refused image (invalidImage)
    std::optional<GblFault> fault = std::nullopt;
    bool operator==(const DfuFileSelectionFailed&) const = default;
};
// "Progres" is the name the logs and the tests know this state by: kept on purpose
struct DfuProgresChanged {
    int percent = 0;
    QString fileName;
    qint64 size = 0;
    // the part being sent of a package of several (from 1)
    int part = 1;
    int parts = 1;
    bool operator==(const DfuProgresChanged&) const = default;
};
struct DfuSuccess {
    QString fileName;
    qint64 size = 0;
    bool operator==(const DfuSuccess&) const = default;
};
// the lower-case "progress" is the name the logs and the tests know this state by: kept on purpose
struct DfuprogressError {
    int percent = 0;
    std::optional<QString> message;
    // why the update failed, where the update's reports tell it (the page words it)
    std::optional<DfuFailureReason> reason;
    // what is wrong with an image refused before it was sent (reason invalidImage)
    std::optional<GblFault> fault = std::nullopt;
    bool operator==(const DfuprogressError&) const = default;
};
struct DfuFileNotFound {
    bool operator==(const DfuFileNotFound&) const = default;
};
using DfuState = std::variant<DfuStandby, DfuFileSelected, DfuFileSelectionFailed, DfuProgresChanged, DfuSuccess,
    DfuprogressError, DfuFileNotFound>;

// "DfuStandby", "DfuFileSelected", …
QString stateName(const DfuState& state);

struct DfuBlocTimings {
    // How often a running update is looked at while its progress stream is silent (it ends the
    // handler early when the state machine has been closed).
    std::chrono::milliseconds progressPoll{1000};
};

// Holds the chosen firmware file and turns an update's progress reports into states. The file
// dialog opens in `folder`'s start folder (the dialog's own choice without one). An update still
// running when the machine is closed is stopped.
class DfuBloc final : public Bloc<DfuEvent, DfuState> {
public:
    DfuBloc(std::shared_ptr<IDfuRepository> repository, std::shared_ptr<FilePicker> picker,
        std::shared_ptr<FirmwareFolder> folder = nullptr, DfuBlocTimings timings = {});

    // the file of the last good pick
    const std::optional<PickedFile>& chosenFile() const { return m_file; }

private:
    QCoro::Task<> onSelectFile();
    QCoro::Task<> onStart(DeviceKey key);
    void onStop();
    // the refusal, then the earlier good choice again (or standby)
    void rejectSelectedFile(DfuFileSelectionFailure reason, std::optional<GblFault> fault = std::nullopt);

    std::shared_ptr<IDfuRepository> m_repository;
    std::shared_ptr<FilePicker> m_picker;
    std::shared_ptr<FirmwareFolder> m_folder;
    DfuBlocTimings m_timings;
    std::optional<PickedFile> m_file;
    // the running update, and whether it is to stop (also one still being started)
    std::weak_ptr<DfuProgressChannel> m_update;
    bool m_stopRequested = false;
};

} // namespace korvane
