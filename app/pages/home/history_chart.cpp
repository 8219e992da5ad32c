/*
 * Draws a history series as a line over a filled area. Changes of history, device or channel and
 * each recorded signal lead to refresh, which takes the series into m_points and derives m_runs,
 * m_min and m_max from it; paint works from those fields and does not ask the history. A point's x
 * is its time in seconds, 0 at the right edge and negative to the left, and its y is the value.
 */
#include "app/pages/home/history_chart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace korvane {

HistoryChart::HistoryChart(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void HistoryChart::setHistory(std::shared_ptr<DeviceHistory> history)
{
    disconnect(m_recorded);
    m_history = std::move(history);
    if (m_history) {
        m_recorded = connect(m_history.get(), &DeviceHistory::recorded, this, [this] { refresh(false); });
    }
    // Forced, as in setDeviceKey and setChannel, because an equal revision number may now stand
    // for another series.
    refresh(true);
}

void HistoryChart::setDeviceKey(const QString& key)
{
    if (key == m_deviceKey) {
        return;
    }
    m_deviceKey = key;
    Q_EMIT deviceKeyChanged();
    refresh(true);
}

void HistoryChart::setChannel(const QString& name)
{
    if (name == m_channelName) {
        return;
    }
    m_channelName = name;
    m_channel = historyChannelFromName(name);
    Q_EMIT channelChanged();
    refresh(true);
}

void HistoryChart::setLineColor(const QColor& color)
{
    if (color != m_lineColor) {
        m_lineColor = color;
        Q_EMIT colorsChanged();
        update();
    }
}

void HistoryChart::setFillColor(const QColor& color)
{
    if (color != m_fillColor) {
        m_fillColor = color;
        Q_EMIT colorsChanged();
        update();
    }
}

void HistoryChart::setGridColor(const QColor& color)
{
    if (color != m_gridColor) {
        m_gridColor = color;
        Q_EMIT colorsChanged();
        update();
    }
}

double HistoryChart::spanSeconds() const
{
    // The first point is the oldest: at x = -20 the span stays 60, at x = -300 it is 300.
    return std::max(kMinimumSpanSeconds, m_points.isEmpty() ? 0.0 : -m_points.first().x());
}

void HistoryChart::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Catches up on records skipped while hidden; with an unchanged revision nothing is read.
    if (change == ItemVisibleHasChanged && value.boolValue) {
        refresh(false);
    }
}

void HistoryChart::refresh(bool force)
{
    if (!force && !isVisible()) {
        return; // read when shown again
    }
    const std::uint64_t revision = m_history && !m_deviceKey.isEmpty() ? m_history->revision(m_deviceKey) : 0;
    if (!force && revision == m_revision) {
        return;
    }
    m_revision = revision;
    // Remembered so that going from data to none is still announced, while none to none stays
    // silent.
    const bool had = !m_points.isEmpty();
    m_points = m_history && m_channel && !m_deviceKey.isEmpty() ? m_history->series(m_deviceKey, *m_channel)
                                                                : QList<QPointF>();
    m_runs = splitAtGaps(m_points);
    m_min = m_max = 0;
    if (!m_points.isEmpty()) {
        const auto [low, high] = std::minmax_element(
            m_points.cbegin(), m_points.cend(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        m_min = low->y();
        m_max = high->y();
    }
    if (had || !m_points.isEmpty()) {
        Q_EMIT seriesChanged();
        update();
    }
}

void HistoryChart::paint(QPainter* painter)
{
    // The margin of 3 leaves room for the newest sample's dot, radius 2.5, at the edges.
    const QRectF area = boundingRect().adjusted(3, 3, -3, -3);
    if (area.width() <= 0 || area.height() <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_gridColor, 1, Qt::DashLine));
    painter->drawLine(QPointF(area.left(), area.top()), QPointF(area.right(), area.top()));
    painter->drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
    if (m_points.isEmpty()) {
        return;
    }

    const double span = spanSeconds();
    // a flat series is drawn across the middle
    const double low = m_max - m_min < 1e-9 ? m_min - 1 : m_min;
    const double high = m_max - m_min < 1e-9 ? m_max + 1 : m_max;
    // With span 60 and width 200, x = -15 lands 50 left of the right edge. Screen y grows
    // downwards, hence the subtraction: in the range 20 to 24 with height 80, the value 21 lands
    // 20 above the bottom.
    auto place = [&](const QPointF& point) {
        return QPointF(area.right() + point.x() / span * area.width(),
            area.bottom() - (point.y() - low) / (high - low) * area.height());
    };

    const QPen linePen(m_lineColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    for (const QList<QPointF>& run : std::as_const(m_runs)) {
        if (run.size() == 1) {
            // a lone sample between gaps
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_lineColor);
            painter->drawEllipse(place(run.first()), 1.5, 1.5);
            continue;
        }
        QPainterPath line;
        line.moveTo(place(run.first()));
        for (qsizetype i = 1; i < run.size(); ++i) {
            line.lineTo(place(run[i]));
        }
        // The copy is closed along the bottom edge for the fill. The line itself stays open, so no
        // stroke runs down its sides, and it is drawn after the fill to lie on top.
        QPainterPath fill = line;
        fill.lineTo(place(run.last()).x(), area.bottom());
        fill.lineTo(place(run.first()).x(), area.bottom());
        fill.closeSubpath();
        painter->fillPath(fill, m_fillColor);
        painter->setPen(linePen);
        // drawPath would otherwise fill the line with the brush an earlier lone dot left behind.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(line);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_lineColor);
    painter->drawEllipse(place(m_points.last()), 2.5, 2.5);
}

} // namespace korvane
