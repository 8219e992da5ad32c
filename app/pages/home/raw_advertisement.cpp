/*
 * Reads a device's last packets from the scanner and turns them into rows, given to views as maps
 * and to the clipboard as text. Setting a new key or revision leads to refresh(), which builds the
 * rows afresh and emits rowsChanged only when they differ from the kept ones. The revision takes
 * no part in the lookup; its change is just the signal to read again.
 */
#include "app/pages/home/raw_advertisement.h"

#include <QVariantMap>

namespace korvane {

namespace {

    // A packet that was not received adds no row, while one received without manufacturer data
    // adds a row with only its name. Readers can so tell the two apart.
    void appendPacket(QList<RawAdvertisementRow>& rows, const QString& packet,
        const std::optional<QMap<std::uint16_t, QByteArray>>& data)
    {
        if (!data) {
            return;
        }
        if (data->isEmpty()) {
            rows.append(RawAdvertisementRow{packet, {}, {}});
            return;
        }
        // QMap iterates in key order, which gives the ascending companies.
        for (auto it = data->cbegin(); it != data->cend(); ++it) {
            // Key 0x59 becomes "59", then "0059". The prefix is added after toUpper() so that its
            // x stays small.
            const QString company = QString::number(it.key(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
            rows.append(RawAdvertisementRow{
                packet, QStringLiteral("0x") + company, QString::fromLatin1(it.value().toHex(' ').toUpper())});
        }
    }

} // namespace

QList<RawAdvertisementRow> rawAdvertisementRows(const RawAdvertisementData& data)
{
    QList<RawAdvertisementRow> rows;
    appendPacket(rows, QStringLiteral("advertisement"), data.advertisement);
    appendPacket(rows, QStringLiteral("scanResponse"), data.scanResponse);
    appendPacket(rows, QStringLiteral("unspecified"), data.unspecified);
    return rows;
}

QString rawAdvertisementText(const QList<RawAdvertisementRow>& rows)
{
    QStringList lines;
    for (const RawAdvertisementRow& row : rows) {
        const QString packet = row.packet == u"scanResponse" ? QStringLiteral("scan response")
            : row.packet == u"unspecified"                   ? QStringLiteral("advertising data")
                                                             : row.packet;
        // An empty company marks the packet without manufacturer data, as set in appendPacket().
        lines << (row.company.isEmpty() ? packet + QStringLiteral(": no manufacturer data")
                                        : QStringLiteral("%1 %2: %3").arg(packet, row.company, row.hex));
    }
    return lines.join(QLatin1Char('\n'));
}

RawAdvertisement::RawAdvertisement(std::shared_ptr<const DeviceScanner> scanner, QObject* parent)
    : QObject(parent)
    , m_scanner(std::move(scanner))
{
}

void RawAdvertisement::setDeviceKey(const QString& key)
{
    if (key == m_deviceKey) {
        return;
    }
    m_deviceKey = key;
    // Emitted before the new read, so a handler of this signal still sees the previous key's rows.
    Q_EMIT deviceKeyChanged();
    refresh();
}

void RawAdvertisement::setRevision(double revision)
{
    if (revision == m_revision) {
        return;
    }
    m_revision = revision;
    Q_EMIT revisionChanged();
    refresh();
}

QVariantList RawAdvertisement::rows() const
{
    QVariantList list;
    for (const RawAdvertisementRow& row : m_rows) {
        list.append(QVariantMap{{QStringLiteral("packet"), row.packet}, {QStringLiteral("company"), row.company},
            {QStringLiteral("hex"), row.hex}});
    }
    return list;
}

void RawAdvertisement::refresh()
{
    QList<RawAdvertisementRow> rows;
    // Without a scanner, a key or a matching device the new rows stay empty, which clears those of
    // the device shown before.
    if (m_scanner && !m_deviceKey.isEmpty()) {
        if (const auto data = m_scanner->findRawAdvertisement(m_deviceKey)) {
            rows = rawAdvertisementRows(*data);
        }
    }
    if (rows != m_rows) {
        m_rows = std::move(rows);
        Q_EMIT rowsChanged();
    }
}

} // namespace korvane
