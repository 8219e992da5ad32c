#pragma once

#include "platform/file_picker/file_picker.h"

#include <QList>

namespace korvane {

// A picker that answers from a script instead of asking the user (tests, walkthroughs): each
// pick takes the next scripted outcome; with none left the pick is a cancel.
class ScriptedFilePicker final : public FilePicker {
public:
    void pushFile(PickedFile file) { m_outcomes.append(Outcome{Outcome::File, std::move(file), {}}); }
    void pushCancel() { m_outcomes.append(Outcome{Outcome::Cancel, {}, {}}); }
    void pushFailure(QString reason) { m_outcomes.append(Outcome{Outcome::Failure, {}, std::move(reason)}); }

    int pickCount() const { return m_picks; }
    int pending() const { return int(m_outcomes.size()); }

    QCoro::Task<std::optional<PickedFile>> pickFile() override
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

private:
    struct Outcome {
        enum Kind { File, Cancel, Failure } kind;
        PickedFile file;
        QString reason;
    };
    QList<Outcome> m_outcomes;
    int m_picks = 0;
};

} // namespace korvane
