#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace wrenhold::desktop {

// The program's one custom control: a single polyline through points whose coordinates lie between
// 0 and 1 (Sparkline's), scaled to the item's size with one unit of margin on every side and y
// growing upwards. No axes, labels, fill or background; the forms put those around it. Points
// outside 0..1 are drawn outside the margin; nothing clips them here.
class LineChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QPointF> points READ Points WRITE SetPoints NOTIFY pointsChanged)
    Q_PROPERTY(QColor stroke READ Stroke WRITE SetStroke RESET ResetStroke NOTIFY strokeChanged)

public:
    // The line's colour when no stroke is set: opaque dodger blue.
    static constexpr QRgb DefaultStroke = 0xFF1E90FF;

    explicit LineChart(QQuickItem* parent = nullptr);

    [[nodiscard]] const QList<QPointF>& Points() const noexcept { return points_; }
    void SetPoints(const QList<QPointF>& points);

    // None (an invalid colour, the default) draws in DefaultStroke; undefined in QML resets it.
    [[nodiscard]] QColor Stroke() const { return stroke_; }
    void SetStroke(const QColor& stroke);
    void ResetStroke() { SetStroke(QColor()); }

    void paint(QPainter* painter) override;

signals:
    void pointsChanged();
    void strokeChanged();

private:
    QList<QPointF> points_;
    QColor stroke_;
};

}  // namespace wrenhold::desktop
