#pragma once

#include <QtGlobal>

class QWidget;

// Window geometry is kept in twips: 1440 per inch, 15 per pixel at 96 dpi.
namespace twips {

double perPixel();                  // from the primary screen's logical DPI
int toPixels(qint64 tw);
qint64 fromPixels(qint64 px);
qint64 screenWidth();               // primary screen width in twips
// The primary screen's right and top edges in desktop coordinates, in twips:
// other screens may lie left of or above it.
qint64 screenRight();
qint64 screenTop();

}  // namespace twips

// The twip geometry of one widget: the values set are kept exactly and read
// back unchanged; the widget follows in pixels. For a top-level window left
// and top are screen positions, for a child they are relative to its parent.
class TwipGeometry {
public:
    explicit TwipGeometry(QWidget* widget = nullptr) : widget_(widget) {}
    void attach(QWidget* widget);

    qint64 left() const { return left_; }
    qint64 top() const { return top_; }
    qint64 width() const { return width_; }
    qint64 height() const { return height_; }

    void setLeft(qint64 v);
    void setTop(qint64 v);
    void setWidth(qint64 v);
    void setHeight(qint64 v);
    void setRect(qint64 left, qint64 top, qint64 width, qint64 height);

    // A walk one twip at a time from one value to another: the geometry ends
    // exactly at the last value; on screen the change may glide briefly.
    void walkLeft(qint64 from, qint64 to);
    void walkWidth(qint64 from, qint64 to);
    void walkHeight(qint64 from, qint64 to);

private:
    void apply();
    QWidget* widget_ = nullptr;
    qint64 left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
