/*
 * Turns a text into a QR code in two ways: QrCodeItem keeps the modules and paints them in the
 * scene, while renderQrPng draws them into an image and gives PNG bytes. Both go through encode()
 * and differ in the versions they allow. MacQrShare builds on the second way: it renders, writes a
 * file named after the clock, hands the path to the share service and reports with a signal.
 * Failures travel as exceptions up to share(), which turns them into `failed` and an empty path.
 */
#include "app/pages/home/mac_qr.h"

#include "platform/app_dirs/app_dirs.h"
#include "platform/share/share_service.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QtDebug>

#include <qrcodegen.hpp>

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;

    // The mask of -1 lets the library pick one, and the final false keeps the level at LOW even
    // where a higher one would fit. Throws when the text does not fit in maxVersion.
    QrCode encode(const QString& text, int minVersion, int maxVersion)
    {
        const QByteArray utf8 = text.toUtf8();
        const std::vector<QrSegment> segments = QrSegment::makeSegments(utf8.constData());
        return QrCode::encodeSegments(segments, QrCode::Ecc::LOW, minVersion, maxVersion, -1, false);
    }

} // namespace

QrCodeItem::QrCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    // The old code is dropped before encoding, so a text that cannot be encoded leaves valid()
    // false and paint() with nothing to draw.
    m_size = 0;
    m_modules.clear();
    if (!text.isEmpty()) {
        try {
            const QrCode code = encode(text, QrCode::MIN_VERSION, QrCode::MAX_VERSION);
            m_size = code.getSize();
            m_modules.resize(std::size_t(m_size * m_size));
            for (int y = 0; y < m_size; ++y) {
                for (int x = 0; x < m_size; ++x) {
                    // Row by row: in a code of 21 modules, x = 3 and y = 2 go to index 2 * 21 + 3
                    // = 45. paint() reads with the same formula.
                    m_modules[std::size_t(y * m_size + x)] = code.getModule(x, y);
                }
            }
        } catch (const std::exception& error) {
            qWarning("No QR code for a text of %d characters: %s", int(text.size()), error.what());
            // The size is set before the resize, which can throw too, so it is cleared again to
            // keep it in step with the modules.
            m_size = 0;
        }
    }
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::setQuietZone(double quietZone)
{
    if (quietZone == m_quietZone) {
        return;
    }
    m_quietZone = quietZone;
    Q_EMIT quietZoneChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter)
{
    if (m_size <= 0) {
        return;
    }
    // The quiet zone comes off both ends of the shorter dimension and the square is centred. An
    // item of 200 × 300 with a zone of 10 gives side 180, left 10 and top 60.
    const double side = std::min(width(), height()) - 2 * m_quietZone;
    if (side <= 0) {
        return;
    }
    const double module = side / m_size;
    const double left = (width() - side) / 2;
    const double top = (height() - side) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (m_modules[std::size_t(y * m_size + x)]) {
                // a hair wider, so neighbouring modules leave no seams
                painter->drawRect(QRectF(left + x * module, top + y * module, module + 0.25, module + 0.25));
            }
        }
    }
}

QByteArray renderQrPng(const QString& text, int pixels)
{
    // Minimum and maximum are both 5, so a short text gets the same grid of 37 × 37 modules as a
    // long one. At 512 pixels a module is about 13.8 wide, and the code reaches the picture's
    // edges with no quiet zone.
    const QrCode code = encode(text, 5, 5);
    const int size = code.getSize();
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double module = double(pixels) / size;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (code.getModule(x, y)) {
                    painter.drawRect(QRectF(x * module, y * module, module, module));
                }
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("The QR picture could not be encoded as PNG");
    }
    return bytes;
}

void writeToFile(const QByteArray& bytes, const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() puts it in place, so a failed write leaves
    // an existing file as it was. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(("Could not write " + path + ": " + file.errorString()).toStdString());
    }
}

MacQrShare::MacQrShare(std::shared_ptr<ShareService> share, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent)
    , m_share(std::move(share))
    , m_clock(std::move(clock))
{
}

QString MacQrShare::writeQrImage(const QString& mac, const QString& folder) const
{
    const QByteArray png = renderQrPng(mac);
    // Microseconds become milliseconds: 5000000 gives "5000.png". Two pictures made within the
    // same millisecond get the same name, and the later one replaces the earlier.
    const QString path
        = folder + QStringLiteral("/") + QString::number(m_clock->nowMicros() / 1000) + QStringLiteral(".png");
    // The result is not needed here: if the folder cannot be made, the write below throws.
    QDir().mkpath(folder);
    writeToFile(png, path);
    return path;
}

QString MacQrShare::share(const QString& mac)
{
    try {
        const QString path = writeQrImage(mac, m_folder.isEmpty() ? appdirs::temporaryFolder() : m_folder);
        if (!m_share) {
            throw ShareError("No share facility");
        }
        m_share->shareFiles({path});
        Q_EMIT shared(path);
        return path;
    } catch (const std::exception& error) {
        // Read as UTF-8 because writeToFile builds its message with toStdString(), which encodes
        // that way.
        const QString reason = QString::fromUtf8(error.what());
        qWarning().noquote() << "Sharing the QR code failed:" << reason;
        Q_EMIT failed(reason);
        return {};
    }
}

} // namespace korvane
