#pragma once

#include "platform/file_picker/file_picker.h"

namespace korvane {

// The platform's file dialogs (Qt Quick Dialogs' FileDialog: native where the platform has one),
// shown over the application's window with the window's QML engine: one file of any type to
// open, or a new file to save.
class QuickFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QString startFolder) override;
    QCoro::Task<std::optional<QString>> pickSaveFile(QString suggestedName, QStringList nameFilters) override;

    // What a chosen local file gives: path, name and size; FilePickerError when it cannot be read.
    static PickedFile describe(const QString& localPath);
};

} // namespace korvane
