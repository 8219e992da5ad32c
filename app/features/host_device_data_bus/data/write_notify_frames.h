#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace korvane {

// Anything that can be written to the write/notify characteristic.
class WriteNotifyRequest {
public:
    virtual ~WriteNotifyRequest() = default;
    virtual QByteArray bytes() const = 0;
};

// An answer received on the write/notify characteristic.
class WriteNotifyResponse {
public:
    virtual ~WriteNotifyResponse() = default;
    virtual QByteArray bytes() const = 0;
};

// A request to a host gateway: the command byte, then the command's data (if any).
class HostRequest final : public WriteNotifyRequest {
public:
    explicit HostRequest(std::uint8_t command, std::optional<QByteArray> data = std::nullopt)
        : m_command(command)
        , m_data(std::move(data))
    {
    }

    std::uint8_t command() const { return m_command; }
    const std::optional<QByteArray>& data() const { return m_data; }
    QByteArray bytes() const override;

    // "HostRequest(command: 0x01, data: 00 c2 01 00 01 01)"; used in failure messages and logs
    QString toString() const;

private:
    std::uint8_t m_command;
    std::optional<QByteArray> m_data;
};

// A gateway's answer: its first byte and the bytes after it (possibly none).
class HostResponse final : public WriteNotifyResponse {
public:
    HostResponse(std::uint8_t command, QByteArray data)
        : m_command(command)
        , m_data(std::move(data))
    {
    }
    // the first byte as the command, the rest as data; absent for a value without any byte
    static std::optional<HostResponse> split(const QByteArray& value);

    std::uint8_t command() const { return m_command; }
    const QByteArray& data() const { return m_data; }
    QByteArray bytes() const override;

private:
    std::uint8_t m_command;
    QByteArray m_data;
};

} // namespace korvane
