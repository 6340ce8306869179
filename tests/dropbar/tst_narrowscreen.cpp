#include "screen.h"

// A screen narrower than the bar: the left edge goes negative and is applied
// as it is; nothing fails.
class TestNarrowScreen : public QObject {
    Q_OBJECT
private slots:
    void slideAndRoll() {
        QVERIFY(twips::screenWidth() < 6255);
        screentest::slideAndRollFollowTheScreen(300 * 15);
    }
};

KAVO_TEST_MAIN_ON_SCREEN(TestNarrowScreen, 300, 600)
#include "tst_narrowscreen.moc"
