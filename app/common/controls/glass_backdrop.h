#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSharedPointer>
#include <QSizeF>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItemGrabResult;

namespace korvane {

// The frosted picture behind glass cards: `source` (the item the cards lie over, for example a
// page's background) taken from the window, scaled down and blurred once (sigma 12) on the CPU.
// Each GlassFrost whose `backdrop` is this shows the part of the picture under it, so the blur
// costs one pass however many cards there are and nothing while the list scrolls.
//
//   GlassBackdrop { id: frost; source: page.background; revision: Theme.colors }
//   GlassCard { backdrop: frost; … }
//
// The source is taken again when its size or window changes and when `revision` (any value the
// source's picture depends on, such as the theme's colours) is set; while it is hidden, when it
// shows again. The software renderer draws
// no textured shapes: with it `ready` stays false and the cards keep their plain fill.
//
// No effect source points at the source item: the picture is a copy, so the source can be
// destroyed with its window in any order.
class GlassBackdrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariant revision READ revision WRITE setRevision NOTIFY revisionChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY pictureChanged)

public:
    // the blur, in the source's units, and how much smaller than the source (in its units) the
    // blurred picture is
    static constexpr double kSigma = 12.0;
    static constexpr int kScaleDown = 4;

    explicit GlassBackdrop(QObject* parent = nullptr);
    ~GlassBackdrop() override;

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);
    QVariant revision() const { return m_revision; }
    void setRevision(const QVariant& revision);

    bool ready() const { return !m_picture.isNull(); }
    // the blurred picture of the whole source (premultiplied), its number (new for every
    // picture, across all backdrops) and the source's size it covers
    QImage picture() const { return m_picture; }
    quint64 serial() const { return m_serial; }
    QSizeF pictureCovers() const { return m_covers; }

    // the frosted picture of a grab `image` of a source of size `covers`: scaled down, blurred
    static QImage frostedPicture(const QImage& image, QSizeF covers);

Q_SIGNALS:
    void sourceChanged();
    void revisionChanged();
    void pictureChanged();

private:
    void scheduleGrab();
    void grab();
    void grabbed(const QImage& image, QSizeF covers);
    void dropPicture();

    QPointer<QQuickItem> m_source;
    QVariant m_revision;
    QTimer m_grabSoon;
    QSharedPointer<QQuickItemGrabResult> m_inFlight;
    bool m_wanted = false;
    bool m_grabbing = false;
    bool m_unsupported = false;
    QImage m_picture;
    QSizeF m_covers;
    quint64 m_serial = 0;
    QList<QMetaObject::Connection> m_sourceConnections;
    QMetaObject::Connection m_frameConnection;
};

// `image` blurred with a Gaussian of `sigma` pixels in both directions; pixels past the edges
// count as the nearest edge pixel. Works on premultiplied ARGB (other formats are converted).
QImage gaussianBlurred(const QImage& image, double sigma);

} // namespace korvane
