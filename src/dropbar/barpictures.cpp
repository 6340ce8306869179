/*
 * Paints the drop bar's pictures into transparent pixmaps of a requested logical size at a device
 * pixel ratio. barPicture picks one of five drawing helpers. Each helper places every shape as a
 * fraction of the width w and height h, so a picture follows its control's size. The helpers share
 * the light ink, green and orange colours defined below.
 */
#include "dropbar/barpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(226, 234, 248);
const QColor kGo(110, 220, 130);
const QColor kStop(255, 170, 80);

// A small application window: outline and a filled title strip.
void drawWindow(QPainter& p, const QRectF& r) {
    // The title strip is inset by 0.7, half the 1.4 pen, so its fill stays inside the outline.
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(QColor(30, 50, 86));
    p.drawRoundedRect(r, 2, 2);
    p.fillRect(QRectF(r.left() + 0.7, r.top() + 0.7, r.width() - 1.4, r.height() * 0.24),
               QColor(120, 160, 220));
}

// A filled arrow head with its tip at tip; up when dir is -1, down when +1.
void drawArrow(QPainter& p, QPointF tip, qreal size, int dir, const QColor& colour) {
    QPainterPath path;
    path.moveTo(tip);
    // dir flips every vertical offset. The head is 2*size wide and reaches size from the tip, and
    // the 0.8*size shaft continues to 1.9*size. With dir -1 all of this lies below the tip, so the
    // arrow points up.
    path.lineTo(tip.x() - size, tip.y() - dir * size);
    path.lineTo(tip.x() - size * 0.4, tip.y() - dir * size);
    path.lineTo(tip.x() - size * 0.4, tip.y() - dir * size * 1.9);
    path.lineTo(tip.x() + size * 0.4, tip.y() - dir * size * 1.9);
    path.lineTo(tip.x() + size * 0.4, tip.y() - dir * size);
    path.lineTo(tip.x() + size, tip.y() - dir * size);
    path.closeSubpath();
    p.setPen(QPen(QColor(10, 20, 40), 0.8));
    p.setBrush(colour);
    p.drawPath(path);
}

void drawShowMain(QPainter& p, qreal w, qreal h) {
    // The window sits low so the rising arrow fits above it. On a 30 x 30 picture the tip is at y
    // 1.8 and the shaft ends at 1.8 + 6 * 1.9 = 13.2.
    drawWindow(p, QRectF(w * 0.08, h * 0.3, w * 0.62, h * 0.56));
    drawArrow(p, QPointF(w * 0.72, h * 0.06), w * 0.2, -1, kGo);
}

void drawHideMain(QPainter& p, qreal w, qreal h) {
    // Here the window sits high. The arrow points down to 0.82 h, and an orange line below it at
    // 0.92 h stands for the window folded away.
    drawWindow(p, QRectF(w * 0.08, h * 0.1, w * 0.62, h * 0.56));
    drawArrow(p, QPointF(w * 0.72, h * 0.82), w * 0.2, +1, kStop);
    p.setPen(QPen(kStop, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.5, h * 0.92), QPointF(w * 0.94, h * 0.92));
}

void drawNewDownload(QPainter& p, qreal w, qreal h) {
    const QRectF page(w * 0.16, h * 0.08, w * 0.56, h * 0.8);
    // The fold cuts the top right corner by the same w-based length across and down.
    const qreal fold = w * 0.18;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(QColor(240, 244, 252));
    p.drawPath(sheet);
    p.setPen(QPen(QColor(120, 140, 175), 1.0));
    for (int i = 0; i < 3; ++i) {
        // The text lines fall at 42, 58 and 74 percent of the page height, all in its lower part.
        const qreal y = page.top() + page.height() * (0.42 + 0.16 * i);
        p.drawLine(QPointF(page.left() + w * 0.08, y), QPointF(page.right() - w * 0.08, y));
    }
    // The plus on a green disc.
    const QPointF c(w * 0.72, h * 0.72);
    // The disc is centred on the page's right edge at 0.72 w, so it overlaps the page's lower
    // right corner.
    const qreal r = w * 0.2;
    p.setPen(QPen(QColor(10, 20, 40), 0.8));
    p.setBrush(kGo);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(255, 255, 255), qMax<qreal>(1.6, w * 0.07), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.55));
}

void drawMaintenance(QPainter& p, qreal w, qreal h) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The rows fall at 0.2, 0.45 and 0.7 of h. The last bar is shorter (0.3 w against 0.5 w),
        // as the end of a list.
        const qreal y = h * (0.2 + 0.25 * i);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(w * 0.14, y), w * 0.06, w * 0.06);
        p.fillRect(QRectF(w * 0.26, y - h * 0.04, w * (i == 2 ? 0.3 : 0.5), h * 0.08), kInk);
    }
    // Pencil across the lower right corner.
    p.save();
    // After the translation and the -45 degree turn, the pencil is drawn along the x axis. Its tip
    // at +len/2 points up and to the right.
    p.translate(w * 0.7, h * 0.68);
    p.rotate(-45);
    const qreal len = w * 0.5, th = w * 0.14;
    p.setPen(QPen(QColor(10, 20, 40), 0.8));
    p.setBrush(QColor(255, 205, 70));
    // The body spans from -len/2 to 0.28 len, the eraser sits just left of -len/2, and the tip
    // fills the rest up to len/2.
    p.drawRect(QRectF(-len / 2, -th / 2, len * 0.78, th));
    p.setBrush(QColor(250, 130, 140));
    p.drawRect(QRectF(-len / 2 - th * 0.5, -th / 2, th * 0.5, th));
    QPainterPath tipPath;
    tipPath.moveTo(len / 2 - len * 0.22, -th / 2);
    tipPath.lineTo(len / 2, 0);
    tipPath.lineTo(len / 2 - len * 0.22, th / 2);
    tipPath.closeSubpath();
    p.setBrush(QColor(240, 220, 190));
    p.drawPath(tipPath);
    p.restore();
}

void drawSlide(QPainter& p, qreal w, qreal h) {
    QLinearGradient tab(0, 0, w, 0);
    tab.setColorAt(0, QColor(84, 118, 176));
    tab.setColorAt(1, QColor(40, 64, 108));
    p.fillRect(QRectF(0, 0, w, h), tab);
    p.setPen(QPen(QColor(150, 180, 230), 1.0));
    // The line is drawn at w - 0.5, so a 1 px stroke lands on the last pixel column.
    p.drawLine(QPointF(w - 0.5, 0), QPointF(w - 0.5, h));
    // Grip dots at the foot of the tab, clear of the arrow; none on a rolled-up strip.
    if (h < 40) return;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 215, 240));
    // The three dots sit 18, 13 and 8 px above the foot.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(w / 2, h - 18 + i * 5.0), 1.2, 1.2);
}

}  // namespace

QPixmap barPicture(BarPicture picture, QSize sizePx, qreal devicePixelRatio) {
    // The pixmap holds physical pixels, while the helpers draw in logical w and h.
    QPixmap pm(sizePx * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = sizePx.width(), h = sizePx.height();
    // A value without a case leaves the pixmap transparent.
    switch (picture) {
        case BarPicture::ShowMain:
            drawShowMain(p, w, h);
            break;
        case BarPicture::HideMain:
            drawHideMain(p, w, h);
            break;
        case BarPicture::NewDownload:
            drawNewDownload(p, w, h);
            break;
        case BarPicture::Maintenance:
            drawMaintenance(p, w, h);
            break;
        case BarPicture::Slide:
            drawSlide(p, w, h);
            break;
    }
    return pm;
}
