/*
 * Tests platform::chooseDisplayPlatform, which picks the Qt platform before the application exists
 * by reading WAYLAND_DISPLAY and DISPLAY and possibly writing QT_QPA_PLATFORM. Each data row sets
 * the three variables, calls the chooser with whether the command line named a platform, and
 * checks both the returned flag and the variable afterwards. init saves the user's QT_QPA_PLATFORM
 * and cleanup puts it back and clears both display variables, so one row's environment never
 * reaches the next.
 */
#include <QtTest>

#include "platform/display.h"
#include "support/sandbox.h"

// The display platform chosen before the application exists, from what the
// session offers.
class TestDisplay : public QObject {
    Q_OBJECT
private:
    // The user's QT_QPA_PLATFORM from before each test function; empty when it was unset, which
    // set() turns back into an unset variable.
    QByteArray saved_;

    static void set(const char* name, const QByteArray& value) {
        // An empty value unsets the variable instead of setting it to an empty string, so a row's
        // "none" means the variable is absent, as in a session without that display.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private slots:
    void init() { saved_ = qgetenv("QT_QPA_PLATFORM"); }
    void cleanup() {
        set("QT_QPA_PLATFORM", saved_);
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void platformChosen_data() {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x");
        QTest::addColumn<QByteArray>("userChoice");
        QTest::addColumn<bool>("namedOnCommandLine");  // -platform or -display given
        QTest::addColumn<QByteArray>("platform");      // empty: left to Qt
        QTest::addColumn<bool>("found");
        const QByteArray none;
        // Both displays and no user choice: the chooser writes xcb; with only one of them it
        // leaves the variable unset for Qt to decide.
        QTest::newRow("Wayland and X: XWayland") << QByteArray("wayland-0") << QByteArray(":0")
                                                 << none << false << QByteArray("xcb") << true;
        QTest::newRow("the user's choice stands")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << false
            << QByteArray("wayland") << true;
        QTest::newRow("Wayland alone")
            << QByteArray("wayland-0") << none << none << false << none << true;
        QTest::newRow("X alone") << none << QByteArray(":0") << none << false << none << true;
        // Neither display and nothing named: the chooser returns false and writes nothing.
        QTest::newRow("no display") << none << none << none << false << none << false;
        QTest::newRow("no display, headless asked for (scripts/run)")
            << none << none << QByteArray("offscreen") << false << QByteArray("offscreen") << true;
        // A platform named on the command line counts as found even with no display, and the
        // variable stays unset.
        QTest::newRow("no display, one named on the command line")
            << none << none << none << true << none << true;
    }
    void platformChosen() {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, userChoice);
        QFETCH(bool, namedOnCommandLine);
        QFETCH(QByteArray, platform);
        QFETCH(bool, found);
        set("WAYLAND_DISPLAY", wayland);
        set("DISPLAY", x);
        set("QT_QPA_PLATFORM", userChoice);
        // The call comes after all three variables are set, because it reads them and may write
        // QT_QPA_PLATFORM.
        QCOMPARE(platform::chooseDisplayPlatform(namedOnCommandLine), found);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform);
    }
};

KAVO_TEST_CORE_MAIN(TestDisplay)
#include "tst_display.moc"
