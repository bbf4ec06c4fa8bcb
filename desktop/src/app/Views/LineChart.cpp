#include "app/Views/LineChart.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace wrenhold::desktop {

LineChart::LineChart(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void LineChart::SetPoints(const QList<QPointF>& points) {
    if (points == points_) return;
    points_ = points;
    emit pointsChanged();
    update();
}

void LineChart::SetStroke(const QColor& stroke) {
    if (stroke == stroke_) return;
    stroke_ = stroke;
    emit strokeChanged();
    update();
}

// The geometry is made anew on every paint from the current points; a chart holds a few hundred at
// most.
void LineChart::paint(QPainter* painter) {
    const double w = width();
    const double h = height();
    if (points_.size() < 2 || w <= 0 || h <= 0) return;

    QPen pen(stroke_.isValid() ? stroke_ : QColor::fromRgba(DefaultStroke), 2, Qt::SolidLine, Qt::FlatCap,
             Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing);

    QPolygonF line;
    line.reserve(points_.size());
    for (const QPointF& point : points_) {
        line.append(QPointF(1 + point.x() * (w - 2), h - 1 - point.y() * (h - 2)));
    }
    painter->drawPolyline(line);
}

}  // namespace wrenhold::desktop
