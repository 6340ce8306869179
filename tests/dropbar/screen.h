#pragma once

#include <QFile>
#include <QtTest>

#include "app/registry.h"
#include "dropbar/dialog4.h"
#include "support/sandbox.h"

// Test programs that run on one offscreen screen of a chosen size (96 dpi):
// the screen is configured before the application starts.
#define KAVO_TEST_MAIN_ON_SCREEN(TestObject, widthPx, heightPx)                              \
    int main(int argc, char* argv[]) {                                                       \
        sandbox::enter();                                                                    \
        const QString config = sandbox::root() + QStringLiteral("/screen.json");             \
        QFile file(config);                                                                  \
        if (!file.open(QIODevice::WriteOnly)) return 2;                                      \
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, " \
                                  "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "      \
                                  "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")                   \
                       .arg(widthPx)                                                         \
                       .arg(heightPx)                                                        \
                       .toUtf8());                                                           \
        file.close();                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));     \
        QApplication app(argc, argv);                                                        \
        TestObject tc;                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                           \
        return QTest::qExec(&tc, argc, argv);                                                \
    }

namespace screentest {

// Load, slide in, slide out, roll up and down on the current screen: every
// position follows the screen width W exactly, on screen as in twips.
inline void slideAndRollFollowTheScreen(qint64 w) {
    QCOMPARE(twips::screenWidth(), w);
    Dialog4* bar = win<Dialog4>();
    bar->show();
    QCOMPARE(bar->geometryTw.left(), w - 6030);
    QCOMPARE(bar->x(), twips::toPixels(w - 6030));

    bar->Image5_Click();
    QCOMPARE(bar->geometryTw.left(), w - 225);
    QCOMPARE(bar->geometryTw.width(), qint64(225));
    QCOMPARE(bar->Label13->text(), QStringLiteral("3"));
    QCOMPARE(bar->geometry(), QRect(twips::toPixels(w - 225), 0, 15, 54));

    bar->Image5_Click();
    QCOMPARE(bar->geometryTw.left(), w - 6255);
    QCOMPARE(bar->geometryTw.width(), qint64(6030));
    QCOMPARE(bar->Label13->text(), QStringLiteral("4"));
    QCOMPARE(bar->geometry(), QRect(twips::toPixels(w - 6255), 0, 402, 54));

    bar->Label5_Click();
    bar->Label5_Click();
    QCOMPARE(bar->geometryTw.left(), w - 6255);
    QCOMPARE(bar->geometryTw.height(), qint64(810));
    Registry::instance().destroyAll();
}

}  // namespace screentest
