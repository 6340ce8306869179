/*
 * Table-driven Qt tests pin the exact texts built by the engine's text rules: the size shown for a
 * byte count, the speed in the status line, caption and bar, the line appended to the download
 * log, and the dated name a kept copy is saved under. Each _data slot adds named rows of inputs
 * and expected text, and its partner slot fetches one row and compares the rule's output with it,
 * so a new case needs only a new row.
 */
#include <QtTest>

#include "engine/rules/datedname.h"
#include "engine/rules/displaytext.h"
#include "support/sandbox.h"

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    // The expected texts show the number cut to its first three characters, not rounded: 1500
    // bytes is 1.4648 Kb and shows 1.4, and 1024000 bytes is 1000 Kb and shows 100. Zero is a bare
    // 0, while one byte keeps a decimal as 0.0.
    void sizeText_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << " 0 Kb";
        QTest::newRow("one byte") << qint64(1) << " 0.0 Kb";
        QTest::newRow("half a Kb") << qint64(512) << " 0.5 Kb";
        QTest::newRow("1229") << qint64(1229) << " 1.2 Kb";
        QTest::newRow("1500") << qint64(1500) << " 1.4 Kb";
        QTest::newRow("1536") << qint64(1536) << " 1.5 Kb";
        QTest::newRow("100 Kb") << qint64(102400) << " 100 Kb";
        QTest::newRow("1000 Kb, fourth digit cut") << qint64(1024000) << " 100 Kb";
        // The unit rises only above 1024 of the smaller one: 1048576 bytes is exactly 1024 Kb and
        // stays in Kb, cut to 102, while one byte more gives 1.0 Mb.
        QTest::newRow("1024 Kb is still Kb") << qint64(1048576) << " 102 Kb";
        QTest::newRow("just over 1024 Kb") << qint64(1048577) << " 1.0 Mb";
        QTest::newRow("3 Mb") << qint64(3145728) << " 3 Mb";
        QTest::newRow("100 Mb") << qint64(104857600) << " 100 Mb";
        QTest::newRow("1024 Mb is still Mb") << qint64(1073741824) << " 102 Mb";
        QTest::newRow("2 Gb") << qint64(2147483648) << " 2 Gb";
        QTest::newRow("5.5 Gb") << qint64(5905580032) << " 5.5 Gb";
        // The qint64 maximum is about 8589934592 Gb, and Gb is the largest unit, so this row shows
        // the three-character cut on the widest input.
        QTest::newRow("widest") << std::numeric_limits<qint64>::max() << " 858 Gb";
    }
    void sizeText() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(engine::sizeText(bytes), text);
    }

    // Only the status line cuts its number to three characters, as sizeText does; caption and bar
    // carry the full number. busy is true only for a speed above zero.
    void speedTexts_data() {
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bar");
        QTest::newRow("12") << qint64(12) << true << "Speed:  12 Kb/s"
                            << "KAVO 12 Kb/s"
                            << "12 Kb/s";
        QTest::newRow("1") << qint64(1) << true << "Speed:  1 Kb/s"
                           << "KAVO 1 Kb/s"
                           << "1 Kb/s";
        QTest::newRow("999") << qint64(999) << true << "Speed:  999 Kb/s"
                             << "KAVO 999 Kb/s"
                             << "999 Kb/s";
        QTest::newRow("1000: line cut, caption and bar whole")
            << qint64(1000) << true << "Speed:  100 Kb/s"
            << "KAVO 1000 Kb/s"
            << "1000 Kb/s";
        QTest::newRow("wide") << qint64(40000) << true << "Speed:  400 Kb/s"
                              << "KAVO 40000 Kb/s"
                              << "40000 Kb/s";
        QTest::newRow("still") << qint64(0) << false << "Speed:  0 Kb/s"
                               << "KAVO 0 Kb/s"
                               << "0 Kb/s";
        // A negative count shows as 0 in all three texts, never with its sign.
        QTest::newRow("a new transfer reset the count") << qint64(-300) << false << "Speed:  0 Kb/s"
                                                        << "KAVO 0 Kb/s"
                                                        << "0 Kb/s";
    }
    void speedTexts() {
        QFETCH(qint64, speed);
        QFETCH(bool, busy);
        QFETCH(QString, line);
        QFETCH(QString, caption);
        QFETCH(QString, bar);
        const engine::SpeedTexts t = engine::speedTexts(speed);
        QCOMPARE(t.busy, busy);
        QCOMPARE(t.line, line);
        QCOMPARE(t.caption, caption);
        QCOMPARE(t.bar, bar);
    }

    // A log line is a six-character outcome (OK padded with blanks, or ERROR and one blank), then
    // date, one blank, time, two blanks and the address.
    void logLine_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("line");
        const QString stamp = "07/12/2026 13:05:21  ";
        QTest::newRow("completed") << true << "http://h/g/a.htm"
                                   << "OK    " + stamp + "http://h/g/a.htm";
        QTest::newRow("failed") << false << "http://h/g/a.htm"
                                << "ERROR " + stamp + "http://h/g/a.htm";
        // An address edited into the schedule by hand: whatever it holds, one line.
        QTest::newRow("CR LF and a forged line")
            << false << "http://h/a.htm\r\nOK    07/12/2026 13:05:21  http://h/b.htm"
            << "ERROR " + stamp + "http://h/a.htm%0D%0AOK    07/12/2026 13:05:21  http://h/b.htm";
        QTest::newRow("LF alone") << true << "http://h/a\nb"
                                  << "OK    " + stamp + "http://h/a%0Ab";
        QTest::newRow("CR alone") << true << "http://h/a\rb"
                                  << "OK    " + stamp + "http://h/a%0Db";
        // The length 13 is passed because the NUL byte would end a plain C string: nine characters
        // of prefix plus the four control bytes.
        QTest::newRow("tab, NUL, escape and DEL")
            << true << QString::fromUtf8("http://h/\t\0\x1b\x7f", 13)
            << "OK    " + stamp + "http://h/%09%00%1B%7F";
        // Non-ASCII line breaks are escaped as the uppercase percent-encoded bytes of their UTF-8
        // form, so U+0085 becomes %C2%85 and U+2028 becomes %E2%80%A8.
        QTest::newRow("next line (C1)") << true << QString::fromUtf16(u"http://h/a\u0085b")
                                        << "OK    " + stamp + "http://h/a%C2%85b";
        QTest::newRow("line and paragraph separators")
            << true << QString::fromUtf16(u"http://h/a\u2028b\u2029c")
            << "OK    " + stamp + "http://h/a%E2%80%A8b%E2%80%A9c";
        // Only control and line-break characters are escaped; a blank, an existing %20 and a
        // letter such as é are copied unchanged.
        QTest::newRow("blanks, percent signs and letters stay")
            << true << QString::fromUtf16(u"http://h/a b%20\u00e9.htm")
            << "OK    " + stamp + QString::fromUtf16(u"http://h/a b%20\u00e9.htm");
    }
    void logLine() {
        QFETCH(bool, ok);
        QFETCH(QString, address);
        QFETCH(QString, line);
        QCOMPARE(engine::logLine(ok, "07/12/2026", "13:05:21", address), line);
    }

    // The stamp is the date with its slashes dropped and cut to six characters (day, month and the
    // first two digits of the year), followed by the hour. It goes before the first dot of the
    // last path segment, or at the end when that segment has no dot.
    void datedName_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("dated");
        const auto add = [](const char* tag, const QString& target, const QString& date,
                            const QString& hour, int copy, const QString& dated) {
            QTest::newRow(tag) << target << date << hour << copy << dated;
        };
        add("extension", R"(C:\pics\page.htm)", "07/12/2026", "13", 1,
            R"(C:\pics\page07122013.htm)");
        add("no extension", R"(C:\pics\page)", "07/12/2026", "13", 1, R"(C:\pics\page07122013)");
        add("dot in a folder", R"(C:\a.b\x.htm)", "07/12/2026", "13", 1, R"(C:\a.b\x07122013.htm)");
        add("dot in a folder, no extension", R"(C:\a.b\x)", "07/12/2026", "13", 1,
            R"(C:\a.b\x07122013)");
        add("dots in two folders", R"(C:\x.y\z.w\f.htm)", "01/02/2024", "00", 1,
            R"(C:\x.y\z.w\f01022000.htm)");
        // The stamp goes before the first dot of the name, so both parts of a double extension
        // stay together after it.
        add("two extensions", R"(C:\p\page.tar.gz)", "31/12/1999", "23", 1,
            R"(C:\p\page31121923.tar.gz)");
        add("bare name", "page.htm", "07/12/2026", "09", 1, "page07122009.htm");
        // "/" ends a folder as "\" does.
        add("dot in a folder, slashes", "C:/gal.d/page.htm", "07/12/2026", "13", 1,
            "C:/gal.d/page07122013.htm");
        add("dot in a folder, no extension, slashes", "C:/gal.d/page", "07/12/2026", "13", 1,
            "C:/gal.d/page07122013");
        add("slash and backslash", R"(C:\a.b/c.d\page.htm)", "07/12/2026", "13", 1,
            R"(C:\a.b/c.d\page07122013.htm)");
        // The second and later copies of one stamp: a number after the hour.
        add("second copy", R"(C:\pics\page.htm)", "07/12/2026", "13", 2,
            R"(C:\pics\page07122013-2.htm)");
        add("twelfth copy, no extension", R"(C:\pics\page)", "07/12/2026", "13", 12,
            R"(C:\pics\page07122013-12)");
        // This row's year differs from the others yet gives the same stamp, because only the
        // year's first two digits are kept.
        add("second copy, dot in a folder", "C:/gal.d/page.tar.gz", "07/12/2027", "13", 2,
            "C:/gal.d/page07122013-2.tar.gz");
    }
    void datedName() {
        QFETCH(QString, target);
        QFETCH(QString, date);
        QFETCH(QString, hour);
        QFETCH(int, copy);
        QFETCH(QString, dated);
        // A copy number of 1 adds nothing; from 2 on, a dash and the number follow the hour.
        QCOMPARE(engine::datedName(target, date, hour, copy), dated);
    }
};

KAVO_TEST_CORE_MAIN(TestTexts)
#include "tst_texts.moc"
