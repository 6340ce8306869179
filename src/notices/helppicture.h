#pragma once

#include <QPixmap>
#include <QSize>

// The quick help's illustration: a browser window with a gallery link, and
// the link dragged (1 press, 2 drag, 3 drop) to the bar at the top right
// corner of the screen.
QPixmap helpPicture(QSize sizePx, qreal devicePixelRatio = 1.0);
