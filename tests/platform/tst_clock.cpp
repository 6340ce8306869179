/*
 * Checks that Clock formats dates as dd/MM/yyyy and times as 24-hour HH:mm:ss whatever the default
 * locale, and that a fixed moment stands in for the current time until it is cleared; cleanup
 * clears it so no slot inherits a fixed moment.
 */
#include <QtTest>

#include "platform/clock.h"
#include "support/sandbox.h"

using platform::Clock;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::clearFixed(); }

    // Fixed forms, whatever the host's locale.
    void fixedForms_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("afternoon") << QDateTime(QDate(2026, 12, 7), QTime(13, 5, 9)) << "07/12/2026"
                                   << "13:05:09";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)) << "01/01/2026"
                                  << "00:00:00";
        QTest::newRow("last second")
            << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "31/12/1999"
            << "23:59:59";
        QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(8, 0, 0)) << "29/02/2028"
                                  << "08:00:00";
    }
    void fixedForms() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // The same moment is formatted under two different default locales, once passed in and
        // once as the fixed moment, and must read the same each time.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(Clock::shortDate(moment), date);
        QCOMPARE(Clock::longTime(moment), time);
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        Clock::setFixed(moment);
        QCOMPARE(Clock::shortDate(), date);
        QCOMPARE(Clock::longTime(), time);
        // Restores the C locale for the slots that follow.
        QLocale::setDefault(QLocale::c());
    }

    void fixedMomentUntilCleared() {
        const QDateTime fixed(QDate(2001, 3, 4), QTime(5, 6, 7));
        Clock::setFixed(fixed);
        QCOMPARE(Clock::now(), fixed);
        QCOMPARE(Clock::now(), fixed);  // it does not move on its own
        // Moving the fixed moment by 3600 seconds moves longTime by one hour, from 05:06:07 to
        // 06:06:07.
        Clock::setFixed(fixed.addSecs(3600));
        QCOMPARE(Clock::longTime(), "06:06:07");
        Clock::clearFixed();
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = Clock::now();
        // Once cleared, now must fall between two readings of the real clock.
        QVERIFY(now >= before);
        QVERIFY(now <= QDateTime::currentDateTime());
    }
};

KAVO_TEST_CORE_MAIN(TestClock)
#include "tst_clock.moc"
