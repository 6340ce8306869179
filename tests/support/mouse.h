#pragma once

#include <QtTest>

// Mouse input as the window system delivers it to a widget.
namespace sandbox {

// A double click: press, release, the double-click event that stands for the
// second press, release.
inline void doubleClick(QWidget* widget, QPoint at = QPoint()) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

}  // namespace sandbox
