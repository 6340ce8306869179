/*
 * Draws a one-word button as a rounded gradient plate with bold light text, shaded by hover and
 * press state. A left press followed by a left release inside the button calls click, which emits
 * clicked() only while the button is enabled. Leaving the widget drops both hover and any press in
 * progress, and each state change repaints.
 */
#include "controls/imagebutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ImageButton::ImageButton(const QString& word, QWidget* parent) : QWidget(parent), word_(word) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(word);
    // The minimum size is the hint taken with the font in use at construction.
    setMinimumSize(sizeHint());
}

void ImageButton::click() {
    if (isEnabled()) emit clicked();
}

QSize ImageButton::sizeHint() const {
    QFont f = font();
    f.setBold(true);
    const QFontMetrics fm(f);
    // Adds 12 pixels on each side and 6 above and below. For example, a word 40 px wide in a font
    // 16 px high gives 64 x 28.
    return QSize(fm.horizontalAdvance(word_) + 24, fm.height() + 12);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient plate(r.topLeft(), r.bottomLeft());
    // Disabled wins over pressed, and pressed wins over hover.
    const QColor top = !isEnabled() ? QColor(90, 90, 90) : pressed_ ? QColor(20, 40, 70)
                                                         : hover_  ? QColor(50, 80, 125)
                                                                   : QColor(40, 62, 100);
    plate.setColorAt(0, top);
    plate.setColorAt(1, top.darker(170));
    QPainterPath path;
    path.addRoundedRect(r, 5, 5);
    p.fillPath(path, plate);
    p.setPen(QPen(QColor(150, 175, 215), 1));
    p.drawPath(path);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(235, 240, 250) : QColor(160, 160, 160));
    // While pressed, the word shifts one pixel right and down, as if pushed in.
    p.drawText(rect().translated(pressed_ ? 1 : 0, pressed_ ? 1 : 0), Qt::AlignCenter, word_);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint())) click();
}

// The second press of a double click: the first press already counted.
void ImageButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ImageButton::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void ImageButton::leaveEvent(QEvent*) {
    hover_ = false;
    // Clearing pressed_ here means a press dragged out and back in before release does not click:
    // the release returns early.
    pressed_ = false;
    update();
}
