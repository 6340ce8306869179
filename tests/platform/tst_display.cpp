#include <QtTest>

#include "platform/display.h"
#include "support/sandbox.h"

// The display platform chosen before the application exists, from what the
// session offers.
class TestDisplay : public QObject {
    Q_OBJECT
private:
    QByteArray saved_;

    static void set(const char* name, const QByteArray& value) {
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
        QTest::addColumn<bool>("mayRunHeadless");
        QTest::addColumn<QByteArray>("platform");  // empty: left to Qt
        QTest::newRow("Wayland and X: XWayland") << QByteArray("wayland-0") << QByteArray(":0")
                                                 << QByteArray() << false << QByteArray("xcb");
        QTest::newRow("Wayland and X, a --once run") << QByteArray("wayland-0") << QByteArray(":0")
                                                     << QByteArray() << true << QByteArray("xcb");
        QTest::newRow("the user's choice stands")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << false
            << QByteArray("wayland");
        QTest::newRow("Wayland alone")
            << QByteArray("wayland-0") << QByteArray() << QByteArray() << false << QByteArray();
        QTest::newRow("X alone") << QByteArray() << QByteArray(":0") << QByteArray() << false
                                 << QByteArray();
        QTest::newRow("no display, a --once run")
            << QByteArray() << QByteArray() << QByteArray() << true << QByteArray("offscreen");
        QTest::newRow("no display, windows asked for")
            << QByteArray() << QByteArray() << QByteArray() << false << QByteArray();
    }
    void platformChosen() {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, userChoice);
        QFETCH(bool, mayRunHeadless);
        QFETCH(QByteArray, platform);
        set("WAYLAND_DISPLAY", wayland);
        set("DISPLAY", x);
        set("QT_QPA_PLATFORM", userChoice);
        platform::chooseDisplayPlatform(mayRunHeadless);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform);
    }
};

KAVO_TEST_CORE_MAIN(TestDisplay)
#include "tst_display.moc"
