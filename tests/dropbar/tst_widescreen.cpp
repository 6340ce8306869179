#include "screen.h"

// A screen wider than 32767 twips: every slide position is past what a
// 16-bit position could hold.
class TestWideScreen : public QObject {
    Q_OBJECT
private slots:
    void slideAndRoll() {
        QVERIFY(twips::screenWidth() > 32767);
        screentest::slideAndRollFollowTheScreen(5120 * 15);
    }
};

KAVO_TEST_MAIN_ON_SCREEN(TestWideScreen, 5120, 1440)
#include "tst_widescreen.moc"
