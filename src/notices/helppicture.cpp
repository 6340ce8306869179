/*
 * Paints the quick help's illustration into a transparent pixmap in logical pixels: a framed
 * screen, the bar at its top right and a browser mockup. drawBrowser reports the gallery link's
 * position through an out-parameter. helpPicture then draws from that point a dashed curve ending
 * in an arrow head at the bar, a mouse pointer on the link and three numbered marks. The pixmap's
 * device pixel ratio maps all coordinates to the physical size.
 */
#include "notices/helppicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "controls/logo.h"

namespace {

// One orange for the drag curve, its arrow head and the numbered marks, so the three steps read as
// one path.
const QColor kStep(240, 120, 40);

// Draws a 20-pixel disc with a white outline centred on centre and the number in bold 12-pixel
// text; the painter keeps this pen, brush and font afterwards.
void numberedMark(QPainter& p, QPointF centre, int number) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kStep);
    p.drawEllipse(centre, 10, 10);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(centre.x() - 10, centre.y() - 10, 20, 20), Qt::AlignCenter,
               QString::number(number));
}

// Everything sits at fixed offsets from r's top left: a 20-high title strip, the address field at
// 26, the heading at 50, thumbnails at 64 reaching 160 pixels to the right, and the link at 106.
// linkAt receives a point 48 pixels into the link, vertically centred.
void drawBrowser(QPainter& p, const QRectF& r, QPointF* linkAt) {
    p.setPen(QPen(QColor(90, 100, 120), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 4, 4);
    const QRectF title(r.left(), r.top(), r.width(), 20);
    QPainterPath titlePath;
    // The strip is filled through a rounded path so its top corners follow the rounded outline
    // drawn just before.
    titlePath.addRoundedRect(title, 4, 4);
    p.fillPath(titlePath, QColor(214, 220, 230));
    p.setPen(Qt::NoPen);
    const QColor dots[] = {QColor(236, 95, 90), QColor(240, 190, 60), QColor(90, 200, 90)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(QPointF(r.left() + 10 + i * 11, r.top() + 10), 3.5, 3.5);
    }
    // Address field.
    p.setPen(QPen(QColor(170, 178, 192), 1));
    p.setBrush(QColor(248, 249, 252));
    p.drawRoundedRect(QRectF(r.left() + 8, r.top() + 26, r.width() - 16, 14), 3, 3);
    p.setPen(QColor(120, 128, 140));
    QFont small = p.font();
    small.setPixelSize(9);
    p.setFont(small);
    p.drawText(QRectF(r.left() + 14, r.top() + 26, r.width() - 28, 14), Qt::AlignVCenter,
               QStringLiteral("http://www.example.org/"));

    // Page: a heading, a few thumbnails and the link.
    p.fillRect(QRectF(r.left() + 12, r.top() + 50, r.width() * 0.5, 7), QColor(60, 70, 90));
    for (int i = 0; i < 3; ++i) {
        const QRectF thumb(r.left() + 12 + i * 52, r.top() + 64, 44, 34);
        p.fillRect(thumb, QColor(190, 220, 245));
        // Each thumbnail is a sky rectangle with a hill polygon from its bottom corners and a sun
        // near its top right.
        QPainterPath hill;
        hill.moveTo(thumb.bottomLeft());
        hill.lineTo(thumb.left() + 16, thumb.top() + 14);
        hill.lineTo(thumb.left() + 26, thumb.top() + 24);
        hill.lineTo(thumb.left() + 34, thumb.top() + 18);
        hill.lineTo(thumb.bottomRight());
        hill.closeSubpath();
        p.fillPath(hill, QColor(80, 150, 90));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 210, 80));
        p.drawEllipse(QPointF(thumb.right() - 9, thumb.top() + 8), 4, 4);
    }
    QFont linkFont = p.font();
    linkFont.setPixelSize(11);
    linkFont.setUnderline(true);
    p.setFont(linkFont);
    p.setPen(QColor(20, 80, 220));
    const QRectF link(r.left() + 12, r.top() + 106, 140, 14);
    p.drawText(link, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Summer gallery"));
    *linkAt = QPointF(link.left() + 48, link.center().y());
}

// A gradient body with a lighter 6-pixel strip on its left edge, the logo in a square of side
// r.height() − 8, and the name starting r.height() + 10 from the left.
void drawBar(QPainter& p, const QRectF& r) {
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(38, 58, 96));
    body.setColorAt(1, QColor(14, 24, 44));
    p.setPen(QPen(QColor(143, 168, 214), 1));
    p.setBrush(body);
    p.drawRect(r);
    p.fillRect(QRectF(r.left() + 1, r.top() + 1, 6, r.height() - 1), QColor(70, 100, 155));
    logo::paint(p, QRectF(r.left() + 11, r.top() + 4, r.height() - 8, r.height() - 8));
    p.setPen(QColor(238, 242, 250));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r.adjusted(r.height() + 10, 0, -4, 0), Qt::AlignVCenter, QStringLiteral("KAVO"));
}

}  // namespace

QPixmap helpPicture(QSize sizePx, qreal devicePixelRatio) {
    // The pixmap holds sizePx times the ratio in device pixels, e.g. 484×220 at ratio 2 gives
    // 968×440. setDevicePixelRatio lets every later call use the logical size.
    QPixmap pm(sizePx * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal w = sizePx.width(), h = sizePx.height();

    // The screen.
    const QRectF screen(4, 4, w - 8, h - 8);
    QLinearGradient desk(screen.topLeft(), screen.bottomRight());
    desk.setColorAt(0, QColor(200, 214, 236));
    desk.setColorAt(1, QColor(150, 172, 210));
    p.setPen(QPen(QColor(40, 48, 64), 3));
    p.setBrush(desk);
    p.drawRoundedRect(screen, 6, 6);

    // A 120×26 bar sits 2 pixels inside the screen's top right corner.
    const QRectF bar(screen.right() - 122, screen.top() + 2, 120, 26);
    drawBar(p, bar);
    QPointF link;
    // The browser is at most 250 wide or 52% of the picture, whichever is less, and spans from 40
    // below the screen's top to 14 above its bottom.
    drawBrowser(
        p,
        QRectF(screen.left() + 18, screen.top() + 40, qMin(250.0, w * 0.52), screen.height() - 54),
        &link);

    // The drag: from the link up to the bar.
    const QPointF drop(bar.left() + 40, bar.bottom() + 4);
    QPainterPath path;
    // Starts just right of and above the link point; the control points bow it right, then up into
    // the drop point 4 pixels under the bar.
    path.moveTo(link + QPointF(6, -4));
    path.cubicTo(QPointF(link.x() + 140, link.y() - 10), QPointF(drop.x() - 60, drop.y() + 80),
                 drop);
    p.setPen(QPen(kStep, 2.2, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Arrow head at the bar, along the path's last direction.
    const QPointF before = path.pointAtPercent(0.96);
    QLineF dir(drop, before);
    dir.setLength(11);
    QLineF left = dir, right = dir;
    left.setAngle(dir.angle() + 28);
    right.setAngle(dir.angle() - 28);
    QPainterPath head;
    head.moveTo(drop);
    head.lineTo(left.p2());
    head.lineTo(right.p2());
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kStep);
    p.drawPath(head);

    // A pointer on the link, and the three steps.
    QPainterPath pointer;
    // The pointer's tip sits 2 pixels right of and below the link point, so the curve's start
    // stays visible.
    const QPointF t = link + QPointF(2, 2);
    pointer.moveTo(t);
    pointer.lineTo(t + QPointF(0, 15));
    pointer.lineTo(t + QPointF(4, 11));
    pointer.lineTo(t + QPointF(7, 17));
    pointer.lineTo(t + QPointF(9.5, 16));
    pointer.lineTo(t + QPointF(6.5, 10));
    pointer.lineTo(t + QPointF(11, 10));
    pointer.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(pointer);

    // Mark 1 sits under the link, mark 2 beside the curve's midpoint, and mark 3 below and right
    // of the drop.
    numberedMark(p, link + QPointF(6, 32), 1);
    numberedMark(p, path.pointAtPercent(0.5) + QPointF(14, 8), 2);
    numberedMark(p, QPointF(drop.x() + 22, drop.y() + 16), 3);
    return pm;
}
