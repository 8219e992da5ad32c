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
    // refusals before anything is sent
    needsPackage, // the device takes only Nordic DFU packages (.zip)
    needsImage, // the device takes only Silicon Labs OTA images (.gbl)
    invalidImage, // the OTA image fails the loader's checks (the refusal tells which)
    busy, // an update of the device still runs
};

// "package", "connection", … as the page's texts are keyed
QString failureReasonKey(DfuFailureReason reason);

// One progress report of a firmware update. The message is set only on some failed reports;
// the reason on failed reports of the Nordic client and of a stopped update. The percent is that
// of the whole update; a package of several parts also tells the part being sent (from 1).
struct DFUProgress {
    DFUState state = DFUState::idle;
    int percent = 0;
    std::optional<QString> message;
    std::optional<DfuFailureReason> reason;
    int part = 1;
    int parts = 1;

    bool operator==(const DFUProgress&) const = default;
};

// Broadcast stream of progress reports of one update: a report reaches only the listeners
// connected when it is published. Closed after the final report; nothing is published after.
// It is also the update's handle: requestStop() asks the update to stop sending (it then ends
// with a failed report of reason `aborted`, once the device is left where a new update can
// start).
class DfuProgressChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }
    bool isStopRequested() const { return m_stopRequested; }
    void requestStop()
    {
        if (!m_closed && !m_stopRequested) {
            m_stopRequested = true;
            Q_EMIT stopRequested();
        }
    }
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
    void stopRequested();

private:
    bool m_closed = false;
    bool m_stopRequested = false;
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
    case DfuFailureReason::needsPackage:
        return QStringLiteral("needsPackage");
    case DfuFailureReason::needsImage:
        return QStringLiteral("needsImage");
    case DfuFailureReason::invalidImage:
        return QStringLiteral("invalidImage");
    case DfuFailureReason::busy:
        return QStringLiteral("busy");
    case DfuFailureReason::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace korvane
