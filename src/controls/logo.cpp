/*
 * Paints the badge into the largest square centred in a given area. Every length is a fraction of
 * that square's side s, so the badge scales to any size. paint saves and restores the painter,
 * leaving its state as it found it. pixmap renders the same drawing into a transparent square
 * pixmap at a device pixel ratio.
 */
#include "controls/logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace logo {

void paint(QPainter& p, const QRectF& area) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // For example, an area 100 x 60 gives s = 60 and a square spanning x 20 to 80.
    const qreal s = qMin(area.width(), area.height());
    const QRectF r(area.center().x() - s / 2, area.center().y() - s / 2, s, s);

    QLinearGradient tile(r.topLeft(), r.bottomRight());
    tile.setColorAt(0, QColor(64, 156, 255));
    tile.setColorAt(1, QColor(18, 74, 160));
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.22, s * 0.22);
    p.fillPath(shape, tile);
    // The outline never gets thinner than 1 px, and the tray stroke never thinner than 1.2 px, so
    // small badges keep visible strokes.
    p.setPen(QPen(QColor(200, 225, 255), qMax<qreal>(1.0, s * 0.03)));
    p.drawPath(shape);

    // Arrow falling into an open tray.
    const QColor ink(255, 255, 255);
    const qreal cx = r.center().x();
    QPainterPath arrow;
    // The shaft runs from 0.16 s to 0.42 s and the head's tip reaches 0.64 s. The tip lies between
    // the tray's walls, which rise from 0.8 s to 0.6 s.
    arrow.moveTo(cx - s * 0.09, r.top() + s * 0.16);
    arrow.lineTo(cx + s * 0.09, r.top() + s * 0.16);
    arrow.lineTo(cx + s * 0.09, r.top() + s * 0.42);
    arrow.lineTo(cx + s * 0.22, r.top() + s * 0.42);
    arrow.lineTo(cx, r.top() + s * 0.64);
    arrow.lineTo(cx - s * 0.22, r.top() + s * 0.42);
    arrow.lineTo(cx - s * 0.09, r.top() + s * 0.42);
    arrow.closeSubpath();
    p.fillPath(arrow, ink);

    QPen tray(ink, qMax<qreal>(1.2, s * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tray);
    p.setBrush(Qt::NoBrush);
    QPainterPath trayPath;
    trayPath.moveTo(r.left() + s * 0.2, r.top() + s * 0.6);
    trayPath.lineTo(r.left() + s * 0.2, r.top() + s * 0.8);
    trayPath.lineTo(r.right() - s * 0.2, r.top() + s * 0.8);
    trayPath.lineTo(r.right() - s * 0.2, r.top() + s * 0.6);
    p.drawPath(trayPath);
    p.restore();
}

QPixmap pixmap(int sizePx, qreal devicePixelRatio) {
    // The backing store has sizePx times the ratio in physical pixels, while painting uses logical
    // sizePx coordinates. For example, 16 at ratio 2 is 32 x 32 pixels.
    QPixmap pm(QSize(sizePx, sizePx) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, sizePx, sizePx));
    return pm;
}

}  // namespace logo
