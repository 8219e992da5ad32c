#pragma once

#include "app/features/device/data/scanner/device_scanner.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace korvane {

// One line of the raw view: the packet ("advertisement", "scanResponse" or "unspecified"), the
// company identifier ("0x0059"; empty for a packet without manufacturer data) and the payload after
// it as hexadecimal byte pairs ("01 A2 FF").
struct RawAdvertisementRow {
    QString packet;
    QString company;
    QString hex;

    bool operator==(const RawAdvertisementRow&) const = default;
};

// The rows of a device's last packets: advertisement, scan response, then what a radio reported
// without telling them apart; companies in ascending order.
QList<RawAdvertisementRow> rawAdvertisementRows(const RawAdvertisementData& data);
// The rows as plain text for the clipboard, one line each:
// "advertisement 0x0059: 01 A2 FF", "scan response: no manufacturer data".
QString rawAdvertisementText(const QList<RawAdvertisementRow>& rows);

// The raw view of an expanded card (QML `RawAdvertisement`): the device's last packets as the
// scanner received them. It reads them when `deviceKey` or `revision` (the card's time stamp)
// changes; an empty key reads nothing.
class RawAdvertisement : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    Q_PROPERTY(double revision READ revision WRITE setRevision NOTIFY revisionChanged)
    // [{packet, company, hex}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString text READ text NOTIFY rowsChanged)
public:
    explicit RawAdvertisement(std::shared_ptr<const DeviceScanner> scanner, QObject* parent = nullptr);

    QString deviceKey() const { return m_deviceKey; }
    void setDeviceKey(const QString& key);
    double revision() const { return m_revision; }
    void setRevision(double revision);
    QVariantList rows() const;
    QString text() const { return rawAdvertisementText(m_rows); }

Q_SIGNALS:
    void deviceKeyChanged();
    void revisionChanged();
    void rowsChanged();

private:
    void refresh();

    std::shared_ptr<const DeviceScanner> m_scanner;
    QString m_deviceKey;
    double m_revision = 0;
    QList<RawAdvertisementRow> m_rows;
};

} // namespace korvane
