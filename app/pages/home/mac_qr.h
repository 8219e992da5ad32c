#pragma once

#include "base/async/clock.h"

#include <QByteArray>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace korvane {

class ShareService;

// The QR code of a text drawn on screen: version chosen by the length, error correction L,
// `quietZone` pixels of free space around, black modules on a transparent background.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double quietZone READ quietZone WRITE setQuietZone NOTIFY quietZoneChanged)
    // false when the text does not fit in any QR code
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    double quietZone() const { return m_quietZone; }
    void setQuietZone(double quietZone);
    bool valid() const { return m_size > 0; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void quietZoneChanged();

private:
    QString m_text;
    double m_quietZone = 10;
    int m_size = 0;
    std::vector<bool> m_modules; // row by row
};

// The shared picture of a MAC: a version 5 QR code, error correction L, black on white, 512 × 512
// pixels, as PNG bytes. Throws std::invalid_argument when the text does not fit in version 5.
QByteArray renderQrPng(const QString& text, int pixels = 512);

// Writes the bytes to the file (created or overwritten); throws std::runtime_error on failure.
void writeToFile(const QByteArray& bytes, const QString& path);

// The share action of the MAC's QR code (QML singleton `MacQrShare`): renders the picture into
// "<temporary folder>/<milliseconds since the epoch>.png" and hands the file to the share facility.
class MacQrShare : public QObject {
    Q_OBJECT
public:
    explicit MacQrShare(
        std::shared_ptr<ShareService> share, std::shared_ptr<Clock> clock = systemClock(), QObject* parent = nullptr);

    // The path of the written picture; throws on failure.
    QString writeQrImage(const QString& mac, const QString& folder) const;
    // Shares the picture of `mac`; gives the path, or an empty text when it failed (the reason is
    // logged and reported by `failed`).
    Q_INVOKABLE QString share(const QString& mac);

    void setFolder(const QString& folder) { m_folder = folder; }
    void setShareService(std::shared_ptr<ShareService> share) { m_share = std::move(share); }

Q_SIGNALS:
    void shared(const QString& path);
    void failed(const QString& reason);

private:
    std::shared_ptr<ShareService> m_share;
    std::shared_ptr<Clock> m_clock;
    QString m_folder; // the temporary folder when empty
};

} // namespace korvane
