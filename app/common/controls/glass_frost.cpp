/*
 * Draws a rounded piece of a blurred picture so that it lines up with what lies behind the item.
 * On the GUI thread a new picture, size, radius or position on the source ends in update(), and
 * updatePaintNode() then turns the stored state into a scene graph node. The picture's serial
 * decides whether the node needs another texture, while the points are rebuilt at each update, so
 * moving a card costs a few points and no upload.
 */
#include "app/common/controls/glass_frost.h"

#include <QQuickWindow>
#include <QSGGeometry>
#include <QSGGeometryNode>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace korvane {

namespace {

    // segments of each quarter circle of the corners
    constexpr int kCornerSegments = 8;

    // The textures of the backdrops' pictures, one per picture and window, shared by every card
    // that shows it and deleted with the last card's node. Used on the render threads only (the
    // nodes are made, changed and deleted there), by several when there are several windows.
    std::shared_ptr<QSGTexture> sharedTexture(QQuickWindow* window, const GlassBackdrop& backdrop)
    {
        using Key = std::pair<const QQuickWindow*, quint64>;
        static std::mutex guard;
        // The references are weak so that the table keeps no texture alive; the nodes do. The
        // window is in the key because a texture belongs to one window's scene graph.
        static std::map<Key, std::weak_ptr<QSGTexture>> made;

        const Key key(window, backdrop.serial());
        const std::lock_guard lock(guard);
        if (auto found = made.find(key); found != made.end()) {
            if (std::shared_ptr<QSGTexture> texture = found->second.lock()) {
                return texture;
            }
        }
        QSGTexture* texture = window->createTextureFromImage(backdrop.picture());
        if (texture == nullptr) {
            return {};
        }
        // The deleter takes the same lock, so a thread holding it must not drop a last owner. The
        // entry goes only if still expired; one refilled under this key in the meantime stays.
        std::shared_ptr<QSGTexture> shared(texture, [key](QSGTexture* unused) {
            delete unused;
            const std::lock_guard lock(guard);
            if (auto found = made.find(key); found != made.end() && found->second.expired()) {
                made.erase(found);
            }
        });
        made[key] = shared;
        return shared;
    }

    class FrostNode : public QSGGeometryNode {
    public:
        FrostNode()
        {
            auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
            geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
            setGeometry(geometry);
            auto* material = new QSGTextureMaterial;
            material->setFiltering(QSGTexture::Linear);
            material->setHorizontalWrapMode(QSGTexture::ClampToEdge);
            material->setVerticalWrapMode(QSGTexture::ClampToEdge);
            setMaterial(material);
            setFlags(OwnsGeometry | OwnsMaterial);
        }

        void showTexture(std::shared_ptr<QSGTexture> shown, quint64 serial)
        {
            // The material does not own its texture. It gets the new one before m_texture lets go
            // of the old one, which may delete it, so no dangling pointer is left in the material.
            static_cast<QSGTextureMaterial*>(material())->setTexture(shown.get());
            m_texture = std::move(shown);
            m_serial = serial;
            markDirty(DirtyMaterial);
        }
        quint64 serial() const { return m_serial; }

        // the rounded rectangle `size` with corners `radius` as one strip of pairs of points above
        // each other, left to right; each point shows the picture at its place on the source
        void shape(QSizeF size, double radius, QPointF origin, QSizeF covers)
        {
            // A radius over half the shorter side would make the corners overlap: 40 by 20 with
            // radius 15 is drawn with 10.
            radius = std::clamp(radius, 0.0, std::min(size.width(), size.height()) / 2);
            const int columns = radius > 0 ? 2 * (kCornerSegments + 1) : 2;
            QSGGeometry* strip = geometry();
            strip->allocate(2 * columns);
            QSGGeometry::TexturedPoint2D* points = strip->vertexDataAsTexturedPoint2D();
            const auto place = [&](int at, double x, double y) {
                // Texture coordinates are fractions of the source: with the origin at x 100 on a
                // source 400 wide, the left edge gets 0.25. Places outside the source repeat its
                // edge pixels through ClampToEdge.
                points[at].set(static_cast<float>(x), static_cast<float>(y),
                    static_cast<float>((origin.x() + x) / covers.width()), static_cast<float>((origin.y() + y) / covers.height()));
            };
            const auto column = [&](int at, double x, double inset) {
                place(2 * at, x, inset);
                place(2 * at + 1, x, size.height() - inset);
            };
            if (radius <= 0) {
                column(0, 0, 0);
                column(1, size.width(), 0);
            } else {
                // One pass fills both ends. With radius 10 the left columns run from x 0, inset
                // 10, to x 10, inset 0; the right ones from width - 10, inset 0, to width, inset
                // 10. Column numbers thus follow x from left to right, which the triangle strip
                // relies on.
                for (int i = 0; i <= kCornerSegments; ++i) {
                    const double angle = std::numbers::pi / 2 * i / kCornerSegments;
                    column(i, radius - radius * std::cos(angle), radius - radius * std::sin(angle));
                    column(kCornerSegments + 1 + i, size.width() - radius + radius * std::sin(angle),
                        radius - radius * std::cos(angle));
                }
            }
            markDirty(DirtyGeometry);
        }

    private:
        std::shared_ptr<QSGTexture> m_texture;
        // No picture has serial 0, as the counter is raised before use, so a new node always
        // fetches its texture.
        quint64 m_serial = 0;
    };

} // namespace

GlassFrost::GlassFrost(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void GlassFrost::setBackdrop(GlassBackdrop* backdrop)
{
    if (backdrop == m_backdrop) {
        return;
    }
    disconnect(m_pictureConnection);
    m_backdrop = backdrop;
    if (backdrop != nullptr) {
        m_pictureConnection = connect(backdrop, &GlassBackdrop::pictureChanged, this, &GlassFrost::pictureChanged);
    }
    Q_EMIT backdropChanged();
    pictureChanged();
}

void GlassFrost::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius)) {
        return;
    }
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void GlassFrost::pictureChanged()
{
    const bool shown = m_backdrop != nullptr && m_backdrop->ready();
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownChanged();
    }
    watchFrames();
    // Needed even when shown stays true: a new picture has another serial, and the node takes it
    // only in an update.
    update();
}

void GlassFrost::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The frame signal comes from the window, so the connection moves with the item and is
        // dropped when there is no window.
        watchFrames();
    }
}

void GlassFrost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

void GlassFrost::watchFrames()
{
    disconnect(m_frameConnection);
    m_frameConnection = {};
    if (m_shown && window() != nullptr) {
        m_frameConnection = connect(window(), &QQuickWindow::afterAnimating, this, &GlassFrost::follow);
        follow();
    }
}

QPointF GlassFrost::originOnSource() const
{
    QQuickItem* source = m_backdrop != nullptr ? m_backdrop->source() : nullptr;
    return source != nullptr ? mapToItem(source, QPointF(0, 0)) : QPointF();
}

void GlassFrost::follow()
{
    if (!isVisible()) {
        return;
    }
    const QPointF origin = originOnSource();
    if (origin != m_origin) {
        m_origin = origin;
        update();
    }
}

QSGNode* GlassFrost::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<FrostNode*>(old);
    // The backdrop is checked besides m_shown because the QPointer clears itself when the backdrop
    // is destroyed, while m_shown changes only in pictureChanged(). Empty covers would make
    // shape() divide by zero.
    if (!m_shown || m_backdrop == nullptr || width() <= 0 || height() <= 0 || m_backdrop->pictureCovers().isEmpty()) {
        delete node;
        return nullptr;
    }
    if (node == nullptr) {
        node = new FrostNode;
    }
    if (node->serial() != m_backdrop->serial()) {
        std::shared_ptr<QSGTexture> texture = sharedTexture(window(), *m_backdrop);
        if (!texture) {
            delete node;
            return nullptr;
        }
        node->showTexture(std::move(texture), m_backdrop->serial());
    }
    node->shape(size(), m_radius, m_origin, m_backdrop->pictureCovers());
    return node;
}

} // namespace korvane
