/*
 * Holds two labels. GlyphLabel keeps the caption the program reads and writes as its text, and
 * swaps in symbols only when painting. ClickLabel turns a left press followed by a left release
 * inside the label into clicked(). boxCaption ties such a label to a check box's toggle.
 */
#include "controls/glyphlabel.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

GlyphLabel::GlyphLabel(const QString& caption, QWidget* parent) : ClickLabel(caption, parent) {}

QString GlyphLabel::symbolFor(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    // Each character maps on its own, so a frame such as "  XXX      " paints as spaces and three
    // blocks. A character with no case passes through unchanged.
    for (const QChar c : caption) {
        switch (c.unicode()) {
            case '1': out += QChar(0x25A3); break;       // folder, lit
            case '0': out += QChar(0x25A1); break;       // folder, dark
            case '<': out += QChar(0x25C9); break;       // disk
            case 'X': out += QChar(0x25A0); break;       // busy block
            case 'x': out += QChar(0x2716); break;       // cross
            case '3': out += QChar(0x25C0); break;       // arrow left: slide out
            case '4': out += QChar(0x25B6); break;       // arrow right: slide in
            default: out += c; break;
        }
    }
    return out;
}

void GlyphLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), int(alignment()), symbolFor(text()));
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms pressed_, so a release after another button's press emits nothing.
    if (event->button() == Qt::LeftButton) pressed_ = true;
    QLabel::mousePressEvent(event);
}

// The second press of a double click is accepted without arming pressed_. Its release then returns
// early, so a double click gives one clicked().
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // A release outside the label clears the press without a click.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

ClickLabel* boxCaption(const QString& text, QCheckBox* box, QWidget* parent) {
    auto* label = new ClickLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QObject::connect(label, &ClickLabel::clicked, box, &QCheckBox::toggle);
    return label;
}
