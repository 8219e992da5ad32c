/*
 * Gives a failed connect its two exception types, one for a connect requested while another is
 * running and one for a connect that did not bring up a link, under a shared base that lets a
 * caller catch both.
 */
#pragma once

#include "base/errors/failure.h"

namespace korvane {

class DeviceConnectionFailure : public Failure {
protected:
    using Failure::Failure;
};

class DeviceConcurentConnectionFailure : public DeviceConnectionFailure {
public:
    explicit DeviceConcurentConnectionFailure(std::optional<StackTrace> stacktrace = std::nullopt)
        : DeviceConnectionFailure(QStringLiteral("Connection is already in progress"), std::move(stacktrace))
    {
    }
};

// "Failed to connect to device <id>", followed by a line break and the details when there are any.
class DeviceFailedConnectionFailure : public DeviceConnectionFailure {
public:
    DeviceFailedConnectionFailure(
        const QString& remoteId, const QString& details, std::optional<StackTrace> stacktrace = std::nullopt)
        : DeviceConnectionFailure(QStringLiteral("Failed to connect to device ") + remoteId
                + (details.isEmpty() ? QString() : QStringLiteral("\n") + details),
            std::move(stacktrace))
        , m_details(details)
    {
    }

    const QString& details() const { return m_details; }

private:
    // Also part of the message; kept apart so a handler can read the reasons without the device
    // id.
    QString m_details;
};

} // namespace korvane
