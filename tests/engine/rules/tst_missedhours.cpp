/*
 * Checks engine::roundStamp, which turns a time into a day/month/year and two-digit-hour stamp,
 * and engine::missedHours, which lists the hours strictly between a stored stamp and now as
 * day-and-hour pairs. Unreadable, hourless, same-hour, adjacent or future stamps give an empty
 * list, and the list never reaches back further than 24 hours, however old the stamp.
 */
#include <QtTest>

#include "engine/rules/missedhours.h"
#include "support/sandbox.h"

using engine::MissedHour;

// Lets QFETCH and addColumn carry a QList of MissedHour through the data-driven test.
Q_DECLARE_METATYPE(QList<MissedHour>)

namespace {

// The day numbers used in the expected lists count Sunday as 1 and Monday as 2.
constexpr int kSunday = 1;
constexpr int kMonday = 2;

// Monday 8 January 2024 at hour:minute.
QDateTime monday(int hour, int minute = 37) {
    return QDateTime(QDate(2024, 1, 8), QTime(hour, minute));
}

}  // namespace

class TestMissedHours : public QObject {
    Q_OBJECT
private slots:
    void stampOfARound() {
        // Minutes and seconds are dropped: 09:05 gives hour "09" and 23:59:59 gives "23".
        QCOMPARE(engine::roundStamp(monday(9, 5)), QStringLiteral("08/01/2024 09"));
        QCOMPARE(engine::roundStamp(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))),
                 QStringLiteral("31/12/2023 23"));
    }

    void hoursBetweenTheLastRoundAndNow_data() {
        QTest::addColumn<QString>("lastRound");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<MissedHour>>("missed");
        QTest::newRow("never recorded") << QString() << monday(10) << QList<MissedHour>{};
        QTest::newRow("not a stamp") << "yesterday" << monday(10) << QList<MissedHour>{};
        QTest::newRow("no hour") << "08/01/2024" << monday(10) << QList<MissedHour>{};
        QTest::newRow("the same hour") << "08/01/2024 10" << monday(10) << QList<MissedHour>{};
        // The hour of the stamp itself counts as done, so a stamp at 09 with now at 10:00 misses
        // nothing.
        QTest::newRow("the hour before") << "08/01/2024 09" << monday(10, 0) << QList<MissedHour>{};
        QTest::newRow("one hour missed")
            << "08/01/2024 08" << monday(10) << QList<MissedHour>{{kMonday, "09"}};
        // Now's minutes do not matter: at 10:59 the missed hours still stop at 09, the hour before
        // now.
        QTest::newRow("three hours missed")
            << "08/01/2024 06" << monday(10, 59)
            << QList<MissedHour>{{kMonday, "07"}, {kMonday, "08"}, {kMonday, "09"}};
        // Crossing midnight switches the day from Sunday to Monday and restarts the hours at "00".
        QTest::newRow("over midnight")
            << "07/01/2024 22" << monday(1) << QList<MissedHour>{{kSunday, "23"}, {kMonday, "00"}};
        QTest::newRow("blanks around the stamp")
            << " 08/01/2024 08 " << monday(10) << QList<MissedHour>{{kMonday, "09"}};
        QList<MissedHour> lastDay;
        // Sunday 10 to 23 gives 14 entries and Monday 00 to 09 gives 10 more, the full 24 hours
        // before 10 on Monday.
        for (int h = 10; h <= 23; ++h) lastDay.append({kSunday, QStringLiteral("%1").arg(h)});
        for (int h = 0; h <= 9; ++h) lastDay.append({kMonday, QStringLiteral("0%1").arg(h)});
        QTest::newRow("24 hours back is the furthest") << "07/01/2024 09" << monday(10) << lastDay;
        // Stamps 25 hours or a week back give the same 24 entries as 24 hours back, so the list is
        // capped.
        QTest::newRow("25 hours back is not taken") << "07/01/2024 08" << monday(10) << lastDay;
        QTest::newRow("a week back") << "01/01/2024 10" << monday(10) << lastDay;
        // A stamp later than now gives nothing instead of a wrapped-around range.
        QTest::newRow("clock moved back") << "08/01/2024 12" << monday(10) << QList<MissedHour>{};
    }
    void hoursBetweenTheLastRoundAndNow() {
        QFETCH(QString, lastRound);
        QFETCH(QDateTime, now);
        QFETCH(QList<MissedHour>, missed);
        QCOMPARE(engine::missedHours(lastRound, now), missed);
    }
};

KAVO_TEST_CORE_MAIN(TestMissedHours)
#include "tst_missedhours.moc"
