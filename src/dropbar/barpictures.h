#pragma once

#include <QPixmap>
#include <QSize>

// The pictures of the drop bar's image controls, drawn at run time: light
// strokes for a dark bar.
enum class BarPicture {
    ShowMain,     // a window with an arrow rising out of it
    HideMain,     // a window folding down to a line
    NewDownload,  // a page with a plus
    Maintenance,  // a list with a pencil
    Slide,        // the slide tab down the bar's left edge
};

QPixmap barPicture(BarPicture picture, QSize sizePx, qreal devicePixelRatio = 1.0);
