/*
 * Converts between twips and pixels using the primary screen's logical DPI, with 96 used when
 * there is no screen or the DPI is not positive. TwipGeometry stores four twip values as given.
 * After every change it reapplies them, in pixels, to the widget it is attached to.
 */
#include "controls/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace twips {

double perPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // At 96 dpi this gives 15 twips per pixel; at 144 dpi it gives 10.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

// Rounds to the nearest pixel. For example, 6030 twips at 96 dpi is 402 pixels.
int toPixels(qint64 tw) { return int(std::llround(double(tw) / perPixel())); }

qint64 fromPixels(qint64 px) { return std::llround(double(px) * perPixel()); }

namespace {

QRect primaryGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

qint64 screenWidth() { return fromPixels(primaryGeometry().width()); }

qint64 screenRight() {
    const QRect g = primaryGeometry();
    // x and width are converted separately and added. For example, a screen at x 1920 and 1920
    // wide gives 28800 + 28800 = 57600 at 96 dpi.
    return fromPixels(g.x()) + fromPixels(g.width());
}

qint64 screenTop() { return fromPixels(primaryGeometry().y()); }

}  // namespace twips

void TwipGeometry::attach(QWidget* widget) {
    widget_ = widget;
    apply();
}

void TwipGeometry::setLeft(qint64 v) { left_ = v; apply(); }
void TwipGeometry::setTop(qint64 v) { top_ = v; apply(); }
void TwipGeometry::setWidth(qint64 v) { width_ = v; apply(); }
void TwipGeometry::setHeight(qint64 v) { height_ = v; apply(); }

void TwipGeometry::setRect(qint64 left, qint64 top, qint64 width, qint64 height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    apply();
}

// Every intermediate value of a walk is a position nobody reads: the walk lands
// on its last value at once.
void TwipGeometry::walkLeft(qint64, qint64 to) { setLeft(to); }
void TwipGeometry::walkWidth(qint64, qint64 to) { setWidth(to); }
void TwipGeometry::walkHeight(qint64, qint64 to) { setHeight(to); }

void TwipGeometry::apply() {
    // Before attach there is nothing to move; the values wait and are applied by attach.
    if (!widget_) return;
    const QRect r(twips::toPixels(left_), twips::toPixels(top_), twips::toPixels(width_),
                  twips::toPixels(height_));
    if (widget_->isWindow()) {
        widget_->move(r.topLeft());
        // A window is always moved, but it is resized only when both sizes are positive. A child
        // gets its whole rectangle, even when a size is zero.
        if (width_ > 0 && height_ > 0) widget_->resize(r.size());
    } else {
        widget_->setGeometry(r);
    }
}
