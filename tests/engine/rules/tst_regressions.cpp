/*
 * Data-driven Qt test of engine::contentLength on header texts that once went wrong. Numbers
 * beyond double precision must come back exact, and blanks around the number are allowed. A value
 * past the qint64 maximum is clamped to it, and a fraction is cut off, not rounded.
 */
#include <QtTest>

#include "engine/rules/contentlength.h"
#include "support/sandbox.h"

// Cases the fuzzers found.
class TestRegressions : public QObject {
    Q_OBJECT
private slots:
    // Every whole number of bytes is taken exactly, however large.
    void contentLengthOfLargeNumbers_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<qint64>("size");
        QTest::newRow("above 2^53") << "9223372036854387904" << qint64(9223372036854387904LL);
        QTest::newRow("2^53 + 1") << "9007199254740993" << qint64(9007199254740993LL);
        QTest::newRow("largest") << " 9223372036854775807 " << qint64(9223372036854775807LL);
        QTest::newRow("past the largest") << "9223372036854775808" << qint64(9223372036854775807LL);
        QTest::newRow("with a fraction") << "1500.9" << qint64(1500);
    }
    void contentLengthOfLargeNumbers() {
        QFETCH(QString, header);
        QFETCH(qint64, size);
        // Comparing against an optional makes the row fail also when the parse yields nothing.
        QCOMPARE(engine::contentLength(header), std::optional<qint64>(size));
    }
};

KAVO_TEST_CORE_MAIN(TestRegressions)
#include "tst_regressions.moc"
