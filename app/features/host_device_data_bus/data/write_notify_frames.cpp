/*
 * Builds and splits the gateway's frames: one command byte, then the data bytes, with no length or
 * checksum added.
 */
#include "app/features/host_device_data_bus/data/write_notify_frames.h"

namespace korvane {

QByteArray HostRequest::bytes() const
{
    QByteArray out(1, char(m_command));
    if (m_data) {
        out.append(*m_data);
    }
    return out;
}

QString HostRequest::toString() const
{
    return QStringLiteral("HostRequest(command: 0x%1, data: %2)")
        .arg(m_command, 2, 16, QChar(u'0'))
        .arg(m_data ? QString::fromLatin1(m_data->toHex(' ')) : QStringLiteral("none"));
}

// The bytes 81 00 05 give command 0x81 with data 00 05; a single byte gives empty data.
std::optional<HostResponse> HostResponse::split(const QByteArray& value)
{
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return HostResponse(std::uint8_t(value.at(0)), value.mid(1));
}

QByteArray HostResponse::bytes() const
{
    QByteArray out(1, char(m_command));
    out.append(m_data);
    return out;
}

} // namespace korvane
