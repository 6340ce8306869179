/*
 * Checks startNoticeWanted, which turns a stored constraint text into whether the start notice is
 * shown, against a table of inputs. In this table, only texts that read as the number zero hide
 * the notice, with surrounding blanks, a decimal part of zeros, a sign or a repeated zero allowed.
 * Absent, empty, blank-only and other texts all show it.
 */
#include <QtTest>

#include "notices/rules/notice.h"
#include "support/sandbox.h"

class TestNotice : public QObject {
    Q_OBJECT
private slots:
    void constraintValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("empty") << QStringLiteral("") << true;
        QTest::newRow("one") << QStringLiteral("1") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("text") << QStringLiteral("abc") << true;
        QTest::newRow("zero with blanks") << QStringLiteral(" 0 ") << false;
        QTest::newRow("zero as decimal") << QStringLiteral("0.0") << false;
        QTest::newRow("zero with sign") << QStringLiteral("-0") << false;
        QTest::newRow("two zeros") << QStringLiteral("00") << false;
        // A zero followed by letters does not read as a number, so the notice stays shown.
        QTest::newRow("zero then text") << QStringLiteral("0abc") << true;
        QTest::newRow("small number") << QStringLiteral("0.001") << true;
        QTest::newRow("blank only") << QStringLiteral("   ") << true;
        // The comma is not taken as a decimal point, so this text must not count as zero.
        QTest::newRow("comma decimal") << QStringLiteral("0,5") << true;
    }
    void constraintValue() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        QCOMPARE(startNoticeWanted(stored), shown);
    }
};

KAVO_TEST_CORE_MAIN(TestNotice)
#include "tst_notice.moc"
