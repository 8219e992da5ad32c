#pragma once

#include <QMetaType>
#include <QString>

#include <vector>

namespace korvane {

// The call stack at one moment, kept as return addresses and turned into text on demand.
class StackTrace {
public:
    StackTrace() = default;

    // The stack of the caller; `skipFrames` drops that many innermost frames besides this one.
    static StackTrace current(int skipFrames = 0);
    // A trace given as text (for example one that came from another component).
    static StackTrace fromText(QString text);

    QString toString() const;
    bool isEmpty() const { return m_frames.empty() && m_text.isEmpty(); }
    bool operator==(const StackTrace& other) const { return m_frames == other.m_frames && m_text == other.m_text; }

private:
    std::vector<void*> m_frames;
    QString m_text;
};

} // namespace korvane

Q_DECLARE_METATYPE(korvane::StackTrace)
