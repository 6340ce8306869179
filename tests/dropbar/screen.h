/*
 * Gives test programs a main that sets up Qt's offscreen platform with one screen of a chosen size
 * and origin at 96 dpi, before the application exists. It also holds a shared check that the drop
 * bar's loading, sliding and rolling follow that screen's width and corner. The macro writes the
 * screen's description to a JSON file in the sandbox and points QT_QPA_PLATFORM at it, since the
 * platform is read when the application is constructed; if the file cannot be written, main
 * returns 2. The check compares the bar's twips geometry and its pixel geometry against positions
 * computed from the screen.
 */
#pragma once

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "support/sandbox.h"

// Test programs that run on one offscreen screen of a chosen size and place
// (96 dpi): the screen is configured before the application starts.
#define KAVO_TEST_MAIN_ON_SCREEN_AT(TestObject, xPx, yPx, widthPx, heightPx)                   \
    int main(int argc, char* argv[]) {                                                         \
        sandbox::enter();                                                                      \
        const QString config = sandbox::root() + QStringLiteral("/screen.json");               \
        QFile file(config);                                                                    \
        if (!file.open(QIODevice::WriteOnly)) return 2;                                        \
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": %1, \"y\": %2, " \
                                  "\"width\": %3, \"height\": %4, \"logicalDpi\": 96, "        \
                                  "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")                     \
                       .arg(xPx)                                                               \
                       .arg(yPx)                                                               \
                       .arg(widthPx)                                                           \
                       .arg(heightPx)                                                          \
                       .toUtf8());                                                             \
        file.close();                                                                          \
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));       \
        QApplication app(argc, argv);                                                          \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }

// The same main, with the screen's top left corner at 0,0.
#define KAVO_TEST_MAIN_ON_SCREEN(TestObject, widthPx, heightPx) \
    KAVO_TEST_MAIN_ON_SCREEN_AT(TestObject, 0, 0, widthPx, heightPx)

namespace screentest {

// Load, slide in, slide out, roll up and down on the current screen: every
// position follows the screen width W exactly, on screen as in twips, from
// the screen's own top left corner.
inline void slideAndRollFollowTheScreen(qint64 w) {
    // The width the bar works from, in twips, must match the screen under test.
    QCOMPARE(twips::screenWidth(), w);
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so a screen at x = 100 pixels starts at 1500
    // twips.
    const qint64 left = origin.x() * 15;  // 96 dpi
    const qint64 top = origin.y() * 15;
    DropBar* bar = win<DropBar>();
    bar->show();
    // Once loaded, the bar sits flush with the screen's right edge, at the screen's top.
    QCOMPARE(bar->geometryTw.left(), left + w - DropBar::kFullWidth);
    QCOMPARE(bar->geometryTw.top(), top);
    QCOMPARE(bar->pos(), QPoint(twips::toPixels(left + w - DropBar::kFullWidth), origin.y()));

    // The first click slides the bar in until only the strip stays visible at the right edge, and
    // the pixel rectangle follows the twips one.
    bar->Image5_Click();
    QCOMPARE(bar->geometryTw.left(), left + w - DropBar::kStripWidth);
    QCOMPARE(bar->geometryTw.width(), DropBar::kStripWidth);
    QCOMPARE(bar->Label13->text(), QStringLiteral("3"));
    QCOMPARE(bar->geometry(), QRect(twips::toPixels(left + w - DropBar::kStripWidth), origin.y(), 15, 54));

    // The second click slides it back out with the full width, its left edge 6255 twips from the
    // screen's right edge.
    bar->Image5_Click();
    QCOMPARE(bar->geometryTw.left(), left + w - 6255);
    QCOMPARE(bar->geometryTw.width(), DropBar::kFullWidth);
    QCOMPARE(bar->Label13->text(), QStringLiteral("4"));
    QCOMPARE(bar->geometry(), QRect(twips::toPixels(left + w - 6255), origin.y(), 402, 54));

    // Rolling up and back down leaves the position unchanged and restores the unrolled height.
    bar->Label5_Click();
    bar->Label5_Click();
    QCOMPARE(bar->geometryTw.left(), left + w - 6255);
    QCOMPARE(bar->geometryTw.top(), top);
    QCOMPARE(bar->geometryTw.height(), DropBar::kUnrolledHeight);
    // Destroys every window, so the next call starts again from a freshly loaded bar.
    Registry::instance().destroyAll();
}

}  // namespace screentest
