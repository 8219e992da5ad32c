#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace korvane {

// One file the user chose.
struct PickedFile {
    QString path;
    // the file name with its extension, without the folder
    QString name;
    qint64 size = 0;

    bool operator==(const PickedFile&) const = default;
};

// The picker could not offer or read a choice (no window to show it over, the dialog failed to
// open, the chosen file cannot be read).
class FilePickerError : public std::runtime_error {
public:
    explicit FilePickerError(const QString& reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

// Lets the user choose one file of any type to open, or where to save a new one.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file, or none when the user cancels. The dialog opens in `startFolder` when it is
    // given and exists, else where the platform's dialog opens by itself. Throws FilePickerError.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QString startFolder) = 0;
    // The path the user chose to save to (the file may exist: the dialog has asked about
    // replacing it), or none when the user cancels. `suggestedName` is offered in the documents
    // folder; `nameFilters` name the kinds of file ("CSV (*.csv)"). Throws FilePickerError.
    // (Pass named values: the arguments of an awaited coroutine call must not be temporaries.)
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QString suggestedName, QStringList nameFilters) = 0;
};

} // namespace korvane
