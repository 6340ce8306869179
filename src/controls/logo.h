#pragma once

#include <QPixmap>

class QPainter;
class QRectF;

// The program's badge: a rounded tile with an arrow falling into a tray. It
// is the bar's small icon and the start notice's logo.
namespace logo {

void paint(QPainter& painter, const QRectF& area);
QPixmap pixmap(int sizePx, qreal devicePixelRatio = 1.0);

}  // namespace logo
