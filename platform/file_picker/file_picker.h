#pragma once

#include <QString>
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

// Lets the user choose one file of any type.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file, or none when the user cancels. Throws FilePickerError.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile() = 0;
};

} // namespace korvane
