#pragma once

#include "app/common/controls/glass_backdrop.h"

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace korvane {

// The frosted part of a glass card: the piece of its backdrop's blurred picture that lies under
// this item, cut to `radius` corners. Follows the item as it moves (a list scrolling moves no
// binding, so the position is looked at once per frame). Draws nothing while the backdrop has no
// picture (no backdrop, the software renderer, the source not yet shown): `shown` tells.
class GlassFrost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(korvane::GlassBackdrop* backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit GlassFrost(QQuickItem* parent = nullptr);

    GlassBackdrop* backdrop() const { return m_backdrop; }
    void setBackdrop(GlassBackdrop* backdrop);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool shown() const { return m_shown; }

Q_SIGNALS:
    void backdropChanged();
    void radiusChanged();
    void shownChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void pictureChanged();
    void follow();
    void watchFrames();
    QPointF originOnSource() const;

    QPointer<GlassBackdrop> m_backdrop;
    QMetaObject::Connection m_pictureConnection;
    QMetaObject::Connection m_frameConnection;
    double m_radius = 0;
    bool m_shown = false;
    QPointF m_origin;
};

} // namespace korvane
