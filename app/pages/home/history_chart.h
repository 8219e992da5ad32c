#pragma once

#include "app/features/device/domain/history/device_history.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

#include <memory>
#include <optional>

namespace korvane {

// A small live line chart of one channel of a device's history (QML `HistoryChart`, over the
// DeviceHistory of `sl`):
// the values of the last minutes from left to right, the newest at the right edge, scaled to
// their own range (minValue and maxValue: the scale the panel writes beside it). A gap in the
// samples (splitAtGaps) breaks the line: each run is drawn on its own, a run of one sample as a
// dot. It reads and redraws only when its device's history changed and only while it is shown (a
// stage off screen reads again when it comes back); it exists only inside an expanded card.
class HistoryChart : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString deviceKey READ deviceKey WRITE setDeviceKey NOTIFY deviceKeyChanged)
    // the reading's name: "rssi", "temp", "humidity", "co2", "lux", "power", …
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY colorsChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY seriesChanged)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY seriesChanged)
    // the line's pieces: one more per gap in the samples
    Q_PROPERTY(int segmentCount READ segmentCount NOTIFY seriesChanged)
    // the newest, lowest and highest value shown (0 without data)
    Q_PROPERTY(double lastValue READ lastValue NOTIFY seriesChanged)
    Q_PROPERTY(double minValue READ minValue NOTIFY seriesChanged)
    Q_PROPERTY(double maxValue READ maxValue NOTIFY seriesChanged)
    // how far back the chart reaches, in seconds
    Q_PROPERTY(double spanSeconds READ spanSeconds NOTIFY seriesChanged)
public:
    // the narrowest time span drawn: a device heard for a few seconds is not stretched across
    static constexpr double kMinimumSpanSeconds = 60;

    explicit HistoryChart(QQuickItem* parent = nullptr);

    // the history read; none draws nothing
    void setHistory(std::shared_ptr<DeviceHistory> history);

    QString deviceKey() const { return m_deviceKey; }
    void setDeviceKey(const QString& key);
    QString channel() const { return m_channelName; }
    void setChannel(const QString& name);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color);

    bool hasData() const { return !m_points.isEmpty(); }
    int pointCount() const { return int(m_points.size()); }
    int segmentCount() const { return int(m_runs.size()); }
    double lastValue() const { return m_points.isEmpty() ? 0 : m_points.last().y(); }
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double spanSeconds() const;

    void paint(QPainter* painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

Q_SIGNALS:
    void deviceKeyChanged();
    void channelChanged();
    void colorsChanged();
    void seriesChanged();

private:
    // reads the series again when `force` or when the device's history changed
    void refresh(bool force);

    std::shared_ptr<DeviceHistory> m_history;
    QMetaObject::Connection m_recorded;
    QString m_deviceKey;
    QString m_channelName;
    std::optional<HistoryChannel> m_channel;
    QColor m_lineColor;
    QColor m_fillColor;
    QColor m_gridColor;
    QList<QPointF> m_points;
    // m_points between their gaps
    QList<QList<QPointF>> m_runs;
    double m_min = 0;
    double m_max = 0;
    std::uint64_t m_revision = 0;
};

} // namespace korvane
