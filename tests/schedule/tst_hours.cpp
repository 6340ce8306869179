/*
 * Checks the hour and day helpers of the schedule with table-driven cases. The cases cover the
 * two-digit code of a clock hour and the split of a HORA value into fifty two-character slots.
 * They also cover counting and finding an hour among those slots, the weekday number and its
 * Spanish name, and whether a setting's text reads as a given number. QtTest feeds each row of a
 * _data method, one at a time, into the method of the same name without the suffix. That method
 * fetches the columns and compares the helper's result with them.
 */
#include <QtTest>

#include "schedule/hours.h"
#include "support/sandbox.h"

class TestHours : public QObject {
    Q_OBJECT
private slots:
    // Only the hour field makes the code, and hours below ten get a leading zero. Minutes and
    // seconds never push it to the next hour, so 09:05 gives "09" and 23:59:59 gives "23".
    void hourCodeOfTheClock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("code");
        QTest::newRow("midnight") << QTime(0, 0) << "00";
        QTest::newRow("late in the first hour") << QTime(0, 59, 59) << "00";
        QTest::newRow("one digit hour") << QTime(9, 5) << "09";
        QTest::newRow("noon") << QTime(12, 0) << "12";
        QTest::newRow("after noon") << QTime(12, 30) << "12";
        QTest::newRow("afternoon") << QTime(13, 0) << "13";
        QTest::newRow("last hour") << QTime(23, 59, 59) << "23";
    }
    void hourCodeOfTheClock() {
        QFETCH(QTime, time);
        QFETCH(QString, code);
        QCOMPARE(schedule::hourCode(time), code);
    }

    void slotsOfAnHoursValue_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QStringList>("codes");  // the slots that are not empty, in order
        QTest::addColumn<int>("lastAt");         // the slot of the last code, from 1
        // Slots are two characters wide from the start of the value. "0813 9" splits as "08", "13"
        // and " 9", and the blank-padded slot is trimmed to "9" at slot 3.
        QTest::newRow("codes and a blank-padded one")
            << "0813 9" << QStringList{"08", "13", "9"} << 3;
        QTest::newRow("empty value") << "" << QStringList() << 0;
        // Sixty blanks fill slots 1 to 30, so "05" sits at characters 60 and 61, which is slot 31.
        // The blank slots come back empty and are not counted as codes.
        QTest::newRow("31st slot") << QString(60, ' ') + "05" << QStringList{"05"} << 31;
        // HORA holds 100 characters: its last slot is read too.
        QTest::newRow("50th slot") << QString(98, ' ') + "21" << QStringList{"21"} << 50;
        // Fifty "07" codes fill every slot, so the "21" at characters 100 and 101 falls outside
        // and is dropped. The result holds fifty "07" and still ends at slot 50.
        QTest::newRow("past the 50th slot")
            << QString("07").repeated(50) + "21" << QStringList(50, "07") << 50;
    }
    void slotsOfAnHoursValue() {
        QFETCH(QString, hours);
        QFETCH(QStringList, codes);
        QFETCH(int, lastAt);
        const QStringList found = schedule::hourSlots(hours);
        // Whatever the length of the value, the list has fifty entries, with an empty string for
        // each blank or missing slot.
        QCOMPARE(found.size(), 50);
        // Empty entries are removed so only the codes are compared. The loop then finds the
        // 1-based position of the last non-empty entry, so a code landing in the wrong slot fails
        // even when the codes match.
        QStringList nonEmpty = found;
        nonEmpty.removeAll(QString());
        QCOMPARE(nonEmpty, codes);
        int last = 0;
        for (int i = 0; i < found.size(); ++i)
            if (!found[i].isEmpty()) last = i + 1;
        QCOMPARE(last, lastAt);
    }

    void hourMatches_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<int>("count");
        QTest::newRow("one hour") << "10"
                                  << "10" << 1;
        QTest::newRow("second of two") << "0810"
                                       << "10" << 1;
        QTest::newRow("eight and midnight") << "0800"
                                            << "00" << 1;
        QTest::newRow("not there") << "0810"
                                   << "11" << 0;
        QTest::newRow("twice") << "1010"
                               << "10" << 2;
        QTest::newRow("empty value") << ""
                                     << "10" << 0;
        QTest::newRow("blanks are trimmed") << " 9"
                                            << "9" << 1;
        // Slots are trimmed but never padded: " 9" becomes "9", which is not equal to "09".
        QTest::newRow("code against a blank-padded slot") << " 9"
                                                          << "09" << 0;
        // Matching goes slot by slot at even offsets, never across them. "081" is "08" and "1", so
        // "81" spanning the two does not match, while the odd tail "1" does.
        QTest::newRow("out of step") << "081"
                                     << "81" << 0;
        QTest::newRow("odd tail") << "081"
                                  << "1" << 1;
        QTest::newRow("trimmed hour") << "10"
                                      << " 10 " << 1;
        QTest::newRow("empty hour matches no empty slot") << "08"
                                                          << "" << 0;
        QTest::newRow("all 24 hours") << "000102030405060708091011121314151617181920212223"
                                      << "23" << 1;
        QTest::newRow("30th slot") << QString("00").repeated(29) + "05"
                                   << "05" << 1;
        QTest::newRow("31st slot") << QString("00").repeated(30) + "05"
                                   << "05" << 1;
        QTest::newRow("40th slot after blanks") << QString(78, ' ') + "05"
                                                << "05" << 1;
        QTest::newRow("50th slot, the last of HORA") << QString("00").repeated(49) + "05"
                                                     << "05" << 1;
        // Two blanks leave slot 1 empty and eight "01" fill slots 2 to 9. The first "05" is slot
        // 10, thirty-four "02" fill slots 11 to 44, and the second "05" is slot 45, so the count
        // is 2.
        QTest::newRow("in slots 10 and 45")
            << "  " + QString("01").repeated(8) + "05" + QString("02").repeated(34) + "05"
            << "05" << 2;
        // Fifty "00" codes take every slot, so the "05" after them would be slot 51 and is never
        // seen.
        QTest::newRow("past the 50th slot") << QString("00").repeated(50) + "05"
                                            << "05" << 0;
    }
    void hourMatches() {
        QFETCH(QString, hours);
        QFETCH(QString, hour);
        QFETCH(int, count);
        QCOMPARE(schedule::countHour(hours, hour), count);
        // containsHour must be true exactly when countHour finds at least one slot.
        QCOMPARE(schedule::containsHour(hours, hour), count > 0);
    }

    void dayOfTheWeek_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        // Weekdays are numbered from Sunday as 1 to Saturday as 7, and the names are Spanish
        // without accents.
        QTest::newRow("sunday") << QDate(2024, 1, 7) << 1 << "domingo";
        QTest::newRow("monday") << QDate(2024, 1, 8) << 2 << "lunes";
        QTest::newRow("tuesday") << QDate(2024, 1, 9) << 3 << "martes";
        QTest::newRow("wednesday") << QDate(2024, 1, 10) << 4 << "miercoles";
        QTest::newRow("thursday") << QDate(2024, 1, 11) << 5 << "jueves";
        QTest::newRow("friday") << QDate(2024, 1, 12) << 6 << "viernes";
        QTest::newRow("saturday") << QDate(2024, 1, 13) << 7 << "sabado";
        QTest::newRow("leap day, thursday") << QDate(2024, 2, 29) << 5 << "jueves";
    }
    void dayOfTheWeek() {
        QFETCH(QDate, date);
        QFETCH(int, number);
        QFETCH(QString, name);
        QCOMPARE(schedule::weekdayNumber(date), number);
        QCOMPARE(schedule::dayName(number), name);
    }

    // Numbers outside 1 to 7 give an empty name rather than wrapping round.
    void dayNameOutOfRange() {
        QCOMPARE(schedule::dayName(0), QString());
        QCOMPARE(schedule::dayName(8), QString());
    }

    void settingReadsAsNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("reads");
        // The text is trimmed and read as a number, so "1.0" and "01" both read as 1. Empty text,
        // trailing letters as in "1x" and words never read as any number, not even 0.
        QTest::newRow("1") << "1" << 1 << true;
        QTest::newRow("blanks around") << " 1 " << 1 << true;
        QTest::newRow("1.0") << "1.0" << 1 << true;
        QTest::newRow("01") << "01" << 1 << true;
        QTest::newRow("empty") << "" << 1 << false;
        QTest::newRow("0 is not 1") << "0" << 1 << false;
        QTest::newRow("2") << "2" << 1 << false;
        QTest::newRow("word") << "yes" << 1 << false;
        QTest::newRow("number and word") << "1x" << 1 << false;
        QTest::newRow("0 reads as 0") << "0" << 0 << true;
        QTest::newRow("empty is not 0") << "" << 0 << false;
        QTest::newRow("word is not 0") << "no" << 0 << false;
    }
    void settingReadsAsNumber() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(bool, reads);
        QCOMPARE(schedule::readsAsNumber(text, number), reads);
    }
};

KAVO_TEST_CORE_MAIN(TestHours)
#include "tst_hours.moc"
