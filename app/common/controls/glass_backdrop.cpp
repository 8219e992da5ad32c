#include "app/common/controls/glass_backdrop.h"

#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace korvane {

namespace {

    std::atomic<quint64> lastSerial{0};

    // whether the window's renderer draws textured shapes (every hardware one does; the software
    // one and a window not yet rendering do not say so)
    bool rendererCanFrost(QQuickWindow* window)
    {
        if (window == nullptr || !window->isSceneGraphInitialized()) {
            return true; // not known yet
        }
        const QSGRendererInterface* renderer = window->rendererInterface();
        return renderer != nullptr && renderer->graphicsApi() != QSGRendererInterface::Software
            && renderer->graphicsApi() != QSGRendererInterface::Unknown;
    }

    // one direction of the separable blur: `from` and `to` hold 4 channels per pixel; `lines`
    // lines of `count` pixels, `lineStep` floats from one line to the next and `pixelStep` from
    // one pixel to the next along a line
    void blurLines(const std::vector<float>& from, std::vector<float>& to, const std::vector<float>& weights, int lines,
        int count, int lineStep, int pixelStep)
    {
        const int radius = static_cast<int>(weights.size()) - 1;
        for (int line = 0; line < lines; ++line) {
            const std::size_t base = static_cast<std::size_t>(line) * lineStep;
            for (int i = 0; i < count; ++i) {
                float sum[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    const int at = std::clamp(i + k, 0, count - 1);
                    const float weight = weights[static_cast<std::size_t>(std::abs(k))];
                    const std::size_t p = base + static_cast<std::size_t>(at) * pixelStep;
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += weight * from[p + c];
                    }
                }
                const std::size_t p = base + static_cast<std::size_t>(i) * pixelStep;
                for (int c = 0; c < 4; ++c) {
                    to[p + c] = sum[c];
                }
            }
        }
    }

} // namespace

QImage gaussianBlurred(const QImage& image, double sigma)
{
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || sigma <= 0) {
        return source;
    }
    const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> weights(static_cast<std::size_t>(radius) + 1);
    float total = 0;
    for (int k = 0; k <= radius; ++k) {
        weights[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma)));
        total += k == 0 ? weights[0] : 2 * weights[static_cast<std::size_t>(k)];
    }
    for (float& weight : weights) {
        weight /= total;
    }

    const int width = source.width();
    const int height = source.height();
    std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * width + x) * 4;
            pixels[p] = static_cast<float>(qAlpha(line[x]));
            pixels[p + 1] = static_cast<float>(qRed(line[x]));
            pixels[p + 2] = static_cast<float>(qGreen(line[x]));
            pixels[p + 3] = static_cast<float>(qBlue(line[x]));
        }
    }
    std::vector<float> across(pixels.size());
    blurLines(pixels, across, weights, height, width, width * 4, 4);
    blurLines(across, pixels, weights, width, height, 4, width * 4);

    QImage blurred(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(blurred.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * width + x) * 4;
            const auto channel = [&](int c) { return std::clamp(static_cast<int>(std::lround(pixels[p + c])), 0, 255); };
            const int alpha = channel(0);
            // premultiplied: no colour channel above the alpha
            line[x] = qRgba(std::min(channel(1), alpha), std::min(channel(2), alpha), std::min(channel(3), alpha), alpha);
        }
    }
    return blurred;
}

GlassBackdrop::GlassBackdrop(QObject* parent)
    : QObject(parent)
{
    // a burst of changes (a window being resized, a theme applied) makes one picture
    m_grabSoon.setSingleShot(true);
    m_grabSoon.setInterval(0);
    connect(&m_grabSoon, &QTimer::timeout, this, &GlassBackdrop::grab);
}

GlassBackdrop::~GlassBackdrop()
{
    disconnect(m_frameConnection);
}

void GlassBackdrop::setSource(QQuickItem* source)
{
    if (source == m_source) {
        return;
    }
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    m_source = source;
    if (source != nullptr) {
        m_sourceConnections = {
            connect(source, &QQuickItem::widthChanged, this, &GlassBackdrop::scheduleGrab),
            connect(source, &QQuickItem::heightChanged, this, &GlassBackdrop::scheduleGrab),
            connect(source, &QQuickItem::windowChanged, this, &GlassBackdrop::scheduleGrab),
            // a hidden source draws nothing: a change while it was hidden is taken when it shows
            connect(source, &QQuickItem::visibleChanged, this,
                [this] {
                    if (m_wanted) {
                        scheduleGrab();
                    }
                }),
        };
    }
    Q_EMIT sourceChanged();
    if (source == nullptr) {
        dropPicture();
    } else {
        scheduleGrab();
    }
}

void GlassBackdrop::setRevision(const QVariant& revision)
{
    // any new value (also an equal one: the binding ran because something changed) takes the
    // source again
    m_revision = revision;
    Q_EMIT revisionChanged();
    scheduleGrab();
}

void GlassBackdrop::scheduleGrab()
{
    if (m_unsupported) {
        return;
    }
    m_wanted = true;
    if (!m_grabSoon.isActive()) {
        m_grabSoon.start();
    }
}

void GlassBackdrop::grab()
{
    if (m_unsupported || !m_wanted || m_grabbing) {
        return;
    }
    QQuickItem* source = m_source;
    QQuickWindow* window = source != nullptr ? source->window() : nullptr;
    if (!rendererCanFrost(window)) {
        m_unsupported = true;
        dropPicture();
        return;
    }
    if (window == nullptr || source->width() < 1 || source->height() < 1 || !source->isVisible()) {
        return; // taken when the source gets a window and a size, or shows
    }
    if (!window->isVisible() || !window->isSceneGraphInitialized()) {
        // taken after the window's first frame
        if (!m_frameConnection) {
            m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
                disconnect(m_frameConnection);
                m_frameConnection = {};
                scheduleGrab();
            });
        }
        return;
    }
    m_wanted = false;
    m_inFlight = source->grabToImage();
    if (!m_inFlight) {
        m_wanted = true;
        return;
    }
    m_grabbing = true;
    const QSizeF covers = source->size();
    const QPointer<QQuickWindow> from = window;
    connect(m_inFlight.data(), &QQuickItemGrabResult::ready, this, [this, covers, from] {
        m_grabbing = false;
        if (!rendererCanFrost(from)) {
            m_unsupported = true;
            dropPicture();
            return;
        }
        grabbed(m_inFlight->image(), covers);
        if (m_wanted) {
            scheduleGrab();
        }
    });
}

QImage GlassBackdrop::frostedPicture(const QImage& image, QSizeF covers)
{
    // the grab is in device pixels; the picture is a quarter of the source's units whatever the
    // screen's density (the blur takes away all finer detail), blurred kSigma units
    const QSize smaller(std::max(1, static_cast<int>(std::ceil(covers.width() / kScaleDown))),
        std::max(1, static_cast<int>(std::ceil(covers.height() / kScaleDown))));
    const QImage scaled = image.scaled(smaller, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return gaussianBlurred(scaled, kSigma * smaller.width() / covers.width());
}

void GlassBackdrop::grabbed(const QImage& image, QSizeF covers)
{
    if (image.isNull() || covers.isEmpty()) {
        return;
    }
    m_picture = frostedPicture(image, covers);
    m_covers = covers;
    m_serial = ++lastSerial;
    Q_EMIT pictureChanged();
}

void GlassBackdrop::dropPicture()
{
    if (m_picture.isNull()) {
        return;
    }
    m_picture = QImage();
    m_covers = QSizeF();
    m_serial = ++lastSerial;
    Q_EMIT pictureChanged();
}

} // namespace korvane
