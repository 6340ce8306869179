#include "platform/settings.h"
#include "schedule/schedule.h"
#include "mainwindow/mainwindow.h"
#include "screen.h"

// A primary screen that does not start at the desktop's top left corner, as
// when another screen sits left of and above it: the bar lands at the top
// right of the primary screen all the same.
class TestOffsetScreen : public QObject {
    Q_OBJECT
private slots:
    void slideAndRoll() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(1280, 120, 1920, 1080));
        screentest::slideAndRollFollowTheScreen(1920 * 15);
    }

    // Started as a strip, the bar sits at the primary screen's right edge.
    void collapsedStart() {
        platform::SaveSetting(schedule::kSettingsApp, QStringLiteral("debug info"),
                              QStringLiteral("minimizado"), QStringLiteral("1"));
        win<MainWindow>();
        DropBar* bar = win<DropBar>();
        bar->show();
        QCOMPARE(bar->geometryTw.left(), (1280 + 1920) * 15 - DropBar::kStripWidth);
        QCOMPARE(bar->geometry(), QRect(1280 + 1920 - 15, 120, 15, 18));
        Registry::instance().destroyAll();
    }
};

KAVO_TEST_MAIN_ON_SCREEN_AT(TestOffsetScreen, 1280, 120, 1920, 1080)
#include "tst_offsetscreen.moc"
