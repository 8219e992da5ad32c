#pragma once

#include "platform/file_picker/file_picker.h"

#include <QList>

namespace korvane {

// A picker that answers from a script instead of asking the user (tests, walkthroughs): each
// pick (to open or to save) takes the next scripted outcome; with none left the pick is a cancel.
class ScriptedFilePicker final : public FilePicker {
public:
    void pushFile(PickedFile file) { m_outcomes.append(Outcome{Outcome::File, std::move(file), {}}); }
    void pushCancel() { m_outcomes.append(Outcome{Outcome::Cancel, {}, {}}); }
    void pushFailure(QString reason) { m_outcomes.append(Outcome{Outcome::Failure, {}, std::move(reason)}); }
    // a save dialog's answer: this path
    void pushSavePath(const QString& path) { pushFile(PickedFile{path, {}, 0}); }

    int pickCount() const { return m_picks; }
    // the folder the last pick to open was to start in
    QString lastStartFolder() const { return m_startFolder; }
    // what the last save dialog offered
    QString lastSuggestedName() const { return m_suggestedName; }
    QStringList lastNameFilters() const { return m_nameFilters; }
    int pending() const { return int(m_outcomes.size()); }

    QCoro::Task<std::optional<PickedFile>> pickFile(QString startFolder) override
    {
        m_startFolder = startFolder;
        return next();
    }

    QCoro::Task<std::optional<QString>> pickSaveFile(QString suggestedName, QStringList nameFilters) override
    {
        m_suggestedName = suggestedName;
        m_nameFilters = nameFilters;
        const std::optional<PickedFile> file = co_await next();
        co_return file ? std::optional<QString>(file->path) : std::nullopt;
    }

private:
    QCoro::Task<std::optional<PickedFile>> next()
    {
        ++m_picks;
        if (m_outcomes.isEmpty()) {
            co_return std::nullopt;
        }
        const Outcome outcome = m_outcomes.takeFirst();
        switch (outcome.kind) {
        case Outcome::File:
            co_return outcome.file;
        case Outcome::Cancel:
            co_return std::nullopt;
        case Outcome::Failure:
            throw FilePickerError(outcome.reason);
        }
        co_return std::nullopt;
    }

    struct Outcome {
        enum Kind { File, Cancel, Failure } kind;
        PickedFile file;
        QString reason;
    };
    QList<Outcome> m_outcomes;
    int m_picks = 0;
    QString m_startFolder;
    QString m_suggestedName;
    QStringList m_nameFilters;
};

} // namespace korvane
