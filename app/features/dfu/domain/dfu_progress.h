#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace korvane {

enum class DFUState { idle, uploading, completed, failed };

// Why an update failed, in terms the update page can put to the user.
enum class DfuFailureReason {
    package, // the file is not a usable firmware package
    connection, // the device could not be reached, or the link was lost for good
    bootloader, // the device did not enter its bootloader
    timeout, // the device stopped answering
    refused, // the device refused the firmware
    checksum, // the firmware arrived damaged, also when sent again
    protocol, // the device's answers could not be understood
    aborted, // the update was stopped
    other,
};

// "package", "connection", … as the page's texts are keyed
QString failureReasonKey(DfuFailureReason reason);

// One progress report of a firmware update. The message is set only on some failed reports;
// the reason on failed reports of the Nordic client.
struct DFUProgress {
    DFUState state = DFUState::idle;
    int percent = 0;
    std::optional<QString> message;
    std::optional<DfuFailureReason> reason;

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
        if (!m_closed)
            Q_EMIT progress(report);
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

inline QString failureReasonKey(DfuFailureReason reason)
{
    switch (reason) {
    case DfuFailureReason::package:
        return QStringLiteral("package");
    case DfuFailureReason::connection:
        return QStringLiteral("connection");
    case DfuFailureReason::bootloader:
        return QStringLiteral("bootloader");
    case DfuFailureReason::timeout:
        return QStringLiteral("timeout");
    case DfuFailureReason::refused:
        return QStringLiteral("refused");
    case DfuFailureReason::checksum:
        return QStringLiteral("checksum");
    case DfuFailureReason::protocol:
        return QStringLiteral("protocol");
    case DfuFailureReason::aborted:
        return QStringLiteral("aborted");
    case DfuFailureReason::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace korvane
