#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace korvane {

enum class DFUState { idle, uploading, completed, failed };

// One progress report of a firmware update. The message is set only on some failed reports.
struct DFUProgress {
    DFUState state = DFUState::idle;
    int percent = 0;
    std::optional<QString> message;

    bool operator==(const DFUProgress&) const = default;
};

// Broadcast stream of progress reports of one update: a report reaches only the listeners
// connected when it is published. Closed after the final report; nothing is published after.
class DfuProgressChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }
    void publish(const DFUProgress& report)
    {
        if (!m_closed) Q_EMIT progress(report);
    }
    void close()
    {
        if (!m_closed) {
            m_closed = true;
            Q_EMIT closed();
        }
    }

Q_SIGNALS:
    void progress(const korvane::DFUProgress& report);
    void closed();

private:
    bool m_closed = false;
};

} // namespace korvane
