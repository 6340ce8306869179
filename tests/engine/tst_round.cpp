/*
 * Drives whole scheduler rounds, without any window, against a loopback HTTP server inside a fresh
 * working folder, with cleared settings and the clock fixed at a Monday 10:37. Each test then
 * checks the files the round leaves, the download log, the recorded last round and the steps
 * reported to a RoundView. Tests write their schedule rows through schedule::create and insert,
 * and close the database with reset before the scheduler opens it. They then tick the scheduler,
 * either directly or through Engine::runRound, which waits on the roundEnded signal. Helpers read
 * and write files by program path through FileSystem::hostPath, and Recorder turns each reported
 * step into a short string, so a whole round compares as one list.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "engine/round.h"
#include "engine/scheduler.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inet.h"
#include "platform/settings.h"
#include "schedule/lastround.h"
#include "schedule/schedule.h"
#include "engine/rules/datedname.h"
#include "support/foreignlock.h"
#include "support/hostfiles.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using engine::RowEnd;
using platform::Clock;

namespace {

// Monday 8 January 2024, 10:37: the hour code is "10".
const QDateTime kMondayTen(QDate(2024, 1, 8), QTime(10, 37));

// Builds a row due on Monday only (days index 0 is Monday, as catchUp's monday = 0 shows) at the
// two-digit hour codes in hours. keep goes to sobreescribir; a row with 1 there is saved under a
// dated name beside its target instead of over it.
schedule::Row row(const QString& address, const QString& target, const QString& hours,
                  int keep = 0) {
    schedule::Row r;
    r.origen = address;
    r.destino = target;
    r.days = {1, 0, 0, 0, 0, 0, 0};
    r.sobreescribir = keep;
    r.hora = hours;
    return r;
}

// Reads a file by its program path. A file that cannot be opened yields the text <missing>, so one
// QCOMPARE checks both absence and contents.
QByteArray fileBytes(const QString& programPath) {
    QFile file(platform::FileSystem::hostPath(programPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first. A failing QVERIFY here records the failure and leaves only this
// helper; the calling test goes on.
void writeFile(const QString& programPath, const QByteArray& bytes) {
    const QString path = platform::FileSystem::hostPath(programPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads downloads.log from the current working folder. Splitting on CRLF leaves an empty string
// after the last line, which removeAll drops, and a missing log gives an empty list rather than a
// failure.
QStringList logLines() {
    QFile file(QStringLiteral("downloads.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

// Every step a round reports, as text, in order.
struct Recorder : engine::RoundView {
    QStringList steps;
    void downloadStarts(qint64 job, const QString& address, const QString&) override {
        steps << QStringLiteral("start %1 %2").arg(job).arg(address.section('/', -2));
    }
    void pictureSaved(qint64 number, qint64 bytes) override {
        steps << QStringLiteral("picture %1 %2").arg(number).arg(bytes);
    }
    void rowEnded(RowEnd how) override {
        // Any end that is neither Ok nor Failed, such as a row not due this hour, is recorded as
        // passed.
        steps << (how == RowEnd::Ok ? "ok" : how == RowEnd::Failed ? "failed" : "passed");
    }
    void roundFinished(bool allOk) override { steps << (allOk ? "all ok" : "not all ok"); }
};

QString setting(const QString& key) {
    return platform::GetSetting(schedule::kSettingsApp, schedule::kOptionsSection, key);
}

void setSetting(const QString& key, const QString& value) {
    platform::SaveSetting(schedule::kSettingsApp, schedule::kOptionsSection, key, value);
}

// The rounds of the core scheduler, without any window, the log on.
struct Engine {
    engine::Scheduler scheduler;
    Recorder recorder;
    Engine() {
        scheduler.setLogEnabled(true);
        scheduler.setView(&recorder);
    }
    // A tick at now, then the event loop until its round has ended.
    std::optional<bool> runRound() {
        // The spy is made before the tick because a round with nothing to fetch ends inside tick
        // itself; the isEmpty check then skips a wait that would otherwise time out.
        QSignalSpy ended(&scheduler, &engine::Scheduler::roundEnded);
        scheduler.tick();
        // After 30 seconds without an end the result is nullopt, so a comparison with a bool fails
        // instead of hanging. Otherwise it returns the signal's first argument, whether every row
        // was ok.
        if (ended.isEmpty() && !ended.wait(30000)) return std::nullopt;
        return ended.first().first().toBool();
    }
};

}  // namespace

// A whole round of the engine alone, without any window, against a loopback
// server: the files it leaves, the log it writes, the steps it reports.
class TestRound : public QObject {
    Q_OBJECT
private slots:
    // Every test starts in a new empty working folder with no settings and the clock fixed at
    // Monday 10:37, so each round's hour code is 10.
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
        Clock::setFixed(kMondayTen);
    }
    // The fixed clock and the named-parts mode are set through static calls that outlive a test,
    // so both are put back here, even after a failure.
    void cleanup() {
        Clock::clearFixed();
        platform::AtomicWriter::setNamedPartsOnly(false);
    }

    // One round over four rows: a gallery page with two pictures, a row due at 11 that is passed,
    // a kept-copy row, and a page that answers 404.
    void aRoundOfPagesPicturesACopyAndAFailure() {
        HttpServer server;
        // Only img sources are fetched: a.jpg and pics/b.jpg resolve against the page's folder,
        // and the anchor to elsewhere/c.jpg is never requested.
        const QByteArray gallery =
            "<html>\r\n<img src=\"a.jpg\"> <img src='pics/b.jpg'>\r\n"
            "<a href=\"http://elsewhere/c.jpg\">x</a></html>\r\n";
        server.serve("/g/page.htm", gallery);
        server.serve("/g/a.jpg", "picture a", "image/jpeg");
        server.serve("/g/pics/b.jpg", QByteArray(70000, 'b'), "image/jpeg");
        server.serve("/kept/page.htm", "the new copy");
        server.status("/gone/page.htm", 404, "not the page");

        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/g/page.htm"), "rows\\g\\page.htm", "0910"));
        schedule::insert(*db, row(server.url("/later/page.htm"), "rows\\later\\page.htm", "11"));
        schedule::insert(*db, row(server.url("/kept/page.htm"), "rows\\kept\\page.htm", "10", 1));
        schedule::insert(*db, row(server.url("/gone/page.htm"), "rows\\gone\\page.htm", "10"));
        // The database is closed here so that the scheduler can open it.
        db.reset();
        QDir().mkpath(platform::FileSystem::hostPath("rows\\g"));  // folders are made at the save
        // The earlier files under the kept and the failing rows' targets must come through the
        // round unchanged.
        writeFile("rows\\kept\\page.htm", "the earlier copy");
        writeFile("rows\\gone\\page.htm", "the earlier gone page");

        engine::Scheduler scheduler;
        scheduler.setLogEnabled(true);
        Recorder recorder;
        scheduler.setView(&recorder);
        QSignalSpy ended(&scheduler, &engine::Scheduler::roundEnded);

        QCOMPARE(scheduler.tick(), engine::Scheduler::Tick::RoundBegun);
        QVERIFY(ended.wait(30000));
        // The single 404 makes the whole round not all ok.
        QCOMPARE(ended.first().first().toBool(), false);
        // the same hour again: no second round
        QCOMPARE(scheduler.tick(), engine::Scheduler::Tick::SameHour);

        QCOMPARE(fileBytes("rows\\g\\page.htm"), gallery);
        // Pictures are saved beside the page under the page's full file name plus their number in
        // page order and their own extension.
        QCOMPARE(fileBytes("rows\\g\\page.htm1.jpg"), QByteArray("picture a"));
        QCOMPARE(fileBytes("rows\\g\\page.htm2.jpg"), QByteArray(70000, 'b'));
        // There is no third picture, because the anchor link was not fetched.
        QVERIFY(!QFileInfo::exists(platform::FileSystem::hostPath("rows\\g\\page.htm3.jpg")));
        // The row due at 11 made no folder.
        QVERIFY(!QFileInfo::exists(platform::FileSystem::hostPath("rows\\later")));
        QCOMPARE(fileBytes("rows\\kept\\page.htm"), QByteArray("the earlier copy"));
        // The three-argument call is the first copy, so no number follows the hour.
        const QString dated =
            engine::datedName("rows\\kept\\page.htm", Clock::shortDate(), QStringLiteral("10"));
        QVERIFY(dated != "rows\\kept\\page.htm");
        QCOMPARE(fileBytes(dated), QByteArray("the new copy"));
        // The 404 neither replaced the earlier file nor left anything else in its folder.
        QCOMPARE(fileBytes("rows\\gone\\page.htm"), QByteArray("the earlier gone page"));
        QCOMPARE(QDir(platform::FileSystem::hostPath("rows\\gone")).entryList(QDir::Files),
                 QStringList{"page.htm"});

        const QStringList lines = logLines();
        // Only rows that ran are logged; the row passed for its hour has no line.
        QCOMPARE(lines.size(), 3);
        const QStringList outcomes{"OK    ", "OK    ", "ERROR "};
        const QStringList addresses{"/g/page.htm", "/kept/page.htm", "/gone/page.htm"};
        for (int i = 0; i < 3; ++i) {
            // The fixed clock has no seconds, so every line of this round carries 10:37:00.
            QVERIFY2(lines[i].startsWith(outcomes[i] + "08/01/2024 10:37:00"),
                     qPrintable(lines[i]));
            QVERIFY2(lines[i].endsWith("  " + server.url(addresses[i])), qPrintable(lines[i]));
        }
        // Each picture is reported with its number and size in bytes (nine for picture a). The
        // passed row reports no start, so job numbers count only rows that started.
        QCOMPARE(recorder.steps,
                 (QStringList{"start 1 g/page.htm", "picture 1 9", "picture 2 70000", "ok",
                              "passed", "start 2 kept/page.htm", "ok", "start 3 gone/page.htm",
                              "failed", "not all ok"}));
        QCOMPARE(withPictureRunsSorted(server.requests()),
                 withPictureRunsSorted({"/g/page.htm", "/g/a.jpg", "/g/pics/b.jpg",
                                        "/kept/page.htm", "/gone/page.htm"}));
    }

    // The pictures of a page go beside it, though the drive letters change
    // while they arrive: the page's folder is read once for all of them.
    void picturesGoBesideThePageThoughDrivesChange() {
        HttpServer server;
        QByteArray page;
        QStringList names{"page.htm"};
        for (int n = 1; n <= 7; ++n) {  // more than arrive at a time
            page += QStringLiteral("<img src=\"p%1.jpg\">").arg(n).toUtf8();
            server.serve(QStringLiteral("/g/p%1.jpg").arg(n), QByteArray::number(n));
            names << QStringLiteral("page.htm%1.jpg").arg(n);
        }
        server.serve("/g/page.htm", page);
        const QString first = platform::FileSystem::hostPath("first");
        const QString second = platform::FileSystem::hostPath("second");
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        // Drive D maps to the folder first, and the row's target D:\page.htm is reached through
        // that mapping.
        platform::SaveSetting(platform::kSettingsApp, "Drives", "D", first);
        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/g/page.htm"), "D:\\page.htm", "10"));
        db.reset();

        struct MovesDriveD : engine::RoundView {
            QString to;
            // After the first picture is saved the mapping moves to second; if the folder were
            // looked up again per picture, the later ones would land there.
            void pictureSaved(qint64 number, qint64) override {
                if (number == 1)
                    platform::SaveSetting(platform::kSettingsApp, "Drives", "D", to);
            }
        } view;
        view.to = second;
        Engine e;
        e.scheduler.setView(&view);
        QCOMPARE(e.runRound(), std::optional<bool>(true));

        // All eight files, the page and its seven pictures, went to the first folder and none to
        // the second.
        QCOMPARE(sandbox::entriesOf(first), names);
        QCOMPARE(sandbox::entriesOf(second), QStringList());
        QCOMPARE(fileBytes("first\\page.htm7.jpg"), QByteArray("7"));
    }

    // Pictures come side by side, yet a row ends as if they came one by one:
    // those before a failed picture are saved, none after it is written (the
    // earlier copies of them stay as they were, nothing is left half written),
    // and the row is an error.
    void aFailedPictureEndsItsRowWhateverCameAfterIt() {
        HttpServer server;
        QByteArray page = "<html>\r\n";
        for (int n = 1; n <= 7; ++n)
            page += QStringLiteral("<img src=\"p%1.jpg\">\r\n").arg(n).toUtf8();
        server.serve("/g/page.htm", page);
        // The first two are still arriving when the third fails, and the fourth
        // is whole before that.
        server.route("/g/p1.jpg", HttpRoute(QByteArray(9000, '1')).inPieces(1500, 60));
        server.route("/g/p2.jpg", HttpRoute(QByteArray(9000, '2')).inPieces(1500, 60));
        server.route("/g/p3.jpg", HttpRoute("gone").withStatus(404).inPieces(1, 100));
        for (int n = 4; n <= 7; ++n)
            server.serve(QStringLiteral("/g/p%1.jpg").arg(n), QByteArray(100, char('0' + n)));
        server.serve("/n/next.htm", "the next row");

        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/g/page.htm"), "rows\\g\\page.htm", "10"));
        schedule::insert(*db, row(server.url("/n/next.htm"), "rows\\next.htm", "10"));
        db.reset();
        // Earlier copies of pictures 3 to 5 stand where the failed and later pictures would go, to
        // show they are neither replaced nor removed.
        for (int n = 3; n <= 5; ++n)
            writeFile(QStringLiteral("rows\\g\\page.htm%1.jpg").arg(n),
                      "earlier " + QByteArray::number(n));

        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(false));

        QCOMPARE(fileBytes("rows\\g\\page.htm"), page);
        // Pictures 1 and 2 come before the failure in page order, so they are saved whole even
        // though they finished after it.
        QCOMPARE(fileBytes("rows\\g\\page.htm1.jpg"), QByteArray(9000, '1'));
        QCOMPARE(fileBytes("rows\\g\\page.htm2.jpg"), QByteArray(9000, '2'));
        for (int n = 3; n <= 5; ++n)
            QCOMPARE(fileBytes(QStringLiteral("rows\\g\\page.htm%1.jpg").arg(n)),
                     "earlier " + QByteArray::number(n));
        // There are no files for pictures 6 and 7: the failure kept them from being written,
        // though they arrived before it.
        QCOMPARE(QDir(platform::FileSystem::hostPath("rows\\g")).entryList(QDir::Files),
                 (QStringList{"page.htm", "page.htm1.jpg", "page.htm2.jpg", "page.htm3.jpg",
                              "page.htm4.jpg", "page.htm5.jpg"}));
        // The failed row does not stop the round; the next row is still fetched.
        QCOMPARE(fileBytes("rows\\next.htm"), QByteArray("the next row"));
        // The row's failure is reported right after the pictures saved before it, and no picture
        // from 3 on is reported.
        QCOMPARE(e.recorder.steps,
                 (QStringList{"start 1 g/page.htm", "picture 1 9000", "picture 2 9000", "failed",
                              "start 2 n/next.htm", "ok", "not all ok"}));
        const QStringList lines = logLines();
        // One line per row: the failed row logs ERROR once, not once per picture.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("ERROR ") && lines[0].endsWith(server.url("/g/page.htm")),
                 qPrintable(lines[0]));
    }

    // A run killed among the pictures, on a drive without unnamed files, left
    // parts of the page and of its pictures beside it: the next round of that
    // page removes them, by their naming only, and touches nothing else.
    void stalePartsOfThePageAndItsPicturesGo_data() {
        QTest::addColumn<bool>("namedParts");
        QTest::newRow("unnamed parts") << false;
        QTest::newRow("named parts, as on FAT or a network folder") << true;
    }
    void stalePartsOfThePageAndItsPicturesGo() {
        QFETCH(bool, namedParts);
        HttpServer server;
        server.serve("/g/page.htm", "<img src=\"a.jpg\"><img src=\"b.jpg\">");
        server.serve("/g/a.jpg", "picture a", "image/jpeg");
        server.serve("/g/b.jpg", "picture b", "image/jpeg");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/g/page.htm"), "rows\\g\\page.htm", "10"));
        db.reset();
        // Stale parts follow one pattern: the page name, an optional picture number with .jpg,
        // then .kavopart- and six letters or digits. The number need not belong to a picture on
        // the page, so 17 goes too.
        const QStringList stale{"page.htm.kavopart-r5t6y7", "page.htm1.jpg.kavopart-abc123",
                                "page.htm2.jpg.kavopart-Z9y8x7", "page.htm17.jpg.kavopart-q1w2e3"};
        // Each of these breaks the pattern in one way: a finished file, a number with a leading
        // zero, another extension, a suffix of eight or of five characters, another page's part,
        // an unrelated file.
        const QStringList others{"page.htm17.jpg",
                                 "page.htm01.jpg.kavopart-abc123",
                                 "page.htm3.png.kavopart-abc123",
                                 "page.htm3.jpg.kavopart-toolong1",
                                 "page.htm3.jpg.kavopart-abc12",
                                 "other.htm3.jpg.kavopart-abc123",
                                 "notes.txt"};
        for (const QString& name : stale + others) writeFile("rows\\g\\" + name, name.toUtf8());
        // The same cleanup must hold whichever way the writer names its own parts.
        platform::AtomicWriter::setNamedPartsOnly(namedParts);

        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QStringList left = others + QStringList{"page.htm", "page.htm1.jpg", "page.htm2.jpg"};
        left.sort();
        QCOMPARE(sandbox::entriesOf(platform::FileSystem::hostPath("rows\\g")), left);
        // Nothing but the stale parts is gone, and every other file still holds its own name as
        // its bytes.
        for (const QString& name : others) QCOMPARE(fileBytes("rows\\g\\" + name), name.toUtf8());
        // The new picture b holds the fetched contents, not the stale part's.
        QCOMPARE(fileBytes("rows\\g\\page.htm2.jpg"), QByteArray("picture b"));
    }

    // A kept copy never replaces another: a row fetched again under the same
    // dated name (a restart in the same hour; the same day and hour a year
    // later, as the name holds no year; two rows of one target in a round)
    // gets "-2" after the hour, and its pictures follow its name.
    void keptCopiesNeverReplaceEachOther_data() {
        QTest::addColumn<QString>("again");
        QTest::newRow("a restart in the same hour") << "restart";
        QTest::newRow("the same day and hour a year later") << "year later";
        QTest::newRow("two rows of one target in a round") << "two rows";
    }
    void keptCopiesNeverReplaceEachOther() {
        QFETCH(QString, again);
        HttpServer server;
        // Serves a page with two pictures whose bytes all carry which, so every saved file shows
        // the fetch it came from.
        const auto serveCopy = [&](const QString& folder, const QByteArray& which) {
            server.serve("/" + folder + "/page.htm",
                         "<img src=\"p1.jpg\"><img src=\"p2.jpg\">" + which);
            server.serve("/" + folder + "/p1.jpg", which + " 1", "image/jpeg");
            server.serve("/" + folder + "/p2.jpg", which + " 2", "image/jpeg");
        };
        serveCopy("a", "first");
        // The target itself exists and must never be replaced by a kept copy.
        writeFile("rows\\k\\page.htm", "the target");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        const auto addRow = [&](const QString& folder) {
            schedule::Row r =
                row(server.url("/" + folder + "/page.htm"), "rows\\k\\page.htm", "10", 1);
            // The row is due every weekday, so the round a year later, which falls on another
            // weekday, still runs it.
            r.days = {1, 1, 1, 1, 1, 1, 1};
            schedule::insert(*db, r);
        };
        addRow("a");
        if (again == "two rows") {
            serveCopy("b", "second");
            addRow("b");
        }
        db.reset();
        {
            // Each Engine is destroyed before the next exists, as a restart would do.
            Engine e;
            QCOMPARE(e.runRound(), std::optional<bool>(true));
        }
        if (again != "two rows") {
            serveCopy("a", "second");
            // A year later gives the same dated name, because the stamp keeps only the year's
            // first two digits.
            if (again == "year later") Clock::setFixed(kMondayTen.addYears(1));
            Engine e;
            QCOMPARE(e.runRound(), std::optional<bool>(true));
        }

        // However the name repeats, the second fetch gets -2 after the hour, and its pictures are
        // named after that copy's full name.
        QCOMPARE(sandbox::entriesOf(platform::FileSystem::hostPath("rows\\k")),
                 (QStringList{"page.htm", "page08012010-2.htm", "page08012010-2.htm1.jpg",
                              "page08012010-2.htm2.jpg", "page08012010.htm",
                              "page08012010.htm1.jpg", "page08012010.htm2.jpg"}));
        QCOMPARE(fileBytes("rows\\k\\page.htm"), QByteArray("the target"));
        const QByteArray page = "<img src=\"p1.jpg\"><img src=\"p2.jpg\">";
        QCOMPARE(fileBytes("rows\\k\\page08012010.htm"), page + "first");
        QCOMPARE(fileBytes("rows\\k\\page08012010.htm1.jpg"), QByteArray("first 1"));
        QCOMPARE(fileBytes("rows\\k\\page08012010.htm2.jpg"), QByteArray("first 2"));
        QCOMPARE(fileBytes("rows\\k\\page08012010-2.htm"), page + "second");
        QCOMPARE(fileBytes("rows\\k\\page08012010-2.htm1.jpg"), QByteArray("second 1"));
        QCOMPARE(fileBytes("rows\\k\\page08012010-2.htm2.jpg"), QByteArray("second 2"));
        const QStringList lines = logLines();
        // Two rows ran in all, over one or two rounds, and the log accumulates in the same folder.
        QCOMPARE(lines.size(), 2);
        for (const QString& line : lines) QVERIFY2(line.startsWith("OK    "), qPrintable(line));
    }

    // A target written with "/" has its folders as one with "\": the date goes
    // into the file name, not into a folder's.
    void keptCopyOfATargetWrittenWithSlashes() {
        HttpServer server;
        server.serve("/page.htm", "the page");
        QDir().mkpath(platform::FileSystem::hostPath("gal.d"));
        auto db = schedule::create(QStringLiteral("Bdatos"));
        // The folder gal.d has a dot, so taking the first dot of the whole target would put the
        // date into the folder name.
        schedule::insert(*db, row(server.url("/page.htm"), "gal.d/page.htm", "10", 1));
        db.reset();
        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        // Only the dated copy is in the folder; with keep on, nothing is written under the
        // target's own name.
        QCOMPARE(sandbox::entriesOf(platform::FileSystem::hostPath("gal.d")),
                 QStringList{"page08012010.htm"});
        QCOMPARE(fileBytes("gal.d\\page08012010.htm"), QByteArray("the page"));
    }

    void nothingDueEndsTheRoundAtOnce() {
        auto db = schedule::create(QStringLiteral("Bdatos"));
        // A row at 23 is not due in a round at 10, so its address is never contacted.
        schedule::insert(*db, row("http://127.0.0.1:9/x.htm", "x.htm", "23"));
        db.reset();
        engine::Scheduler scheduler;
        QSignalSpy ended(&scheduler, &engine::Scheduler::roundEnded);
        QCOMPARE(scheduler.tick(), engine::Scheduler::Tick::RoundBegun);
        // The round ended inside tick: one signal arrived without waiting, and it says all ok.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        // No row ran, so no log is created.
        QVERIFY(!QFileInfo::exists(QStringLiteral("downloads.log")));
        // The hour of the round is recorded all the same, in the working folder.
        QCOMPARE(fileBytes("lastround.txt"), QByteArray("08/01/2024 10\n"));
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 10"));
    }

    // Every slot HORA holds is read: a row is due at an hour written in any
    // of its 50 slots, and only there. The round is Monday at 10.
    void rowDueInAnySlotOfItsHours_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("due");
        QTest::newRow("first slot") << "10" << true;
        // Slots are two characters each, so the 30th and 31st slots start at characters 58 and 60.
        QTest::newRow("30th slot") << QString("08").repeated(29) + "10" << true;
        QTest::newRow("31st slot") << QString("08").repeated(30) + "10" << true;
        // 78 blanks fill the first 39 slots; blank slots are skipped and do not end the reading of
        // the hours.
        QTest::newRow("40th slot after blanks") << QString(78, ' ') + "10" << true;
        QTest::newRow("50th slot, the last") << QString("08").repeated(49) + "10" << true;
        // Every slot here holds a real hour, yet none is 10, so the row is not due.
        QTest::newRow("another hour in the 50th slot")
            << QString("08").repeated(49) + "11" << false;
    }
    void rowDueInAnySlotOfItsHours() {
        QFETCH(QString, hours);
        QFETCH(bool, due);
        HttpServer server;
        server.serve("/late.htm", "late");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/late.htm"), "late.htm", hours));
        db.reset();

        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        // A row that is not due is never requested, and the round still counts as all ok.
        QCOMPARE(server.requests(), due ? QStringList{"/late.htm"} : QStringList{});
        QCOMPARE(fileBytes("late.htm"), due ? QByteArray("late") : QByteArray("<missing>"));
    }

    // Rows of the hours missed since the last round recorded, Monday 10:37:
    // "missed" is due at 07 and 08, "both" at 09 and now, "now" at 10,
    // "yesterday" on Sunday at 10 (24 hours back) and "too old" on Sunday at
    // 09 (25 hours back).
    void catchUp_data() {
        QTest::addColumn<QString>("catchUp");
        QTest::addColumn<QString>("lastRound");
        QTest::addColumn<QStringList>("fetched");
        const QStringList today{"/both.htm", "/now.htm"};
        QTest::newRow("off") << "0"
                             << "08/01/2024 06" << today;
        // A null value leaves the CatchUp setting unwritten altogether.
        QTest::newRow("off by default") << QString() << "08/01/2024 06" << today;
        // With no recorded hour nothing is known to be missed, so only the rows due now run.
        QTest::newRow("first start without a last round") << "1" << QString() << today;
        // With 09 recorded, no hour lies between it and 10.
        QTest::newRow("the hour before") << "1"
                                         << "08/01/2024 09" << today;
        // From 07, hours 08 and 09 are missed, so missed.htm runs once. both.htm, due at 09 and at
        // 10, also runs only once, with the rows due now.
        QTest::newRow("one hour missed") << "1"
                                         << "08/01/2024 07" << QStringList{"/missed.htm"} + today;
        QTest::newRow("a row due in two missed hours")
            << "1"
            << "08/01/2024 06" << QStringList{"/missed.htm"} + today;
        // From Sunday 09 the missed hours start at Sunday 10, so yesterday runs while too old, due
        // at the recorded hour itself, does not. Missed rows come in the order of their hours,
        // before the rows due now.
        QTest::newRow("24 hours back")
            << "1"
            << "07/01/2024 09" << QStringList{"/yesterday.htm", "/missed.htm"} + today;
        // A record a week back reaches back only 24 hours, which still stops short of Sunday 09.
        QTest::newRow("no further than 24 hours")
            << "1"
            << "01/01/2024 00" << QStringList{"/yesterday.htm", "/missed.htm"} + today;
        // A recorded hour later than now catches nothing up.
        QTest::newRow("clock moved back") << "1"
                                          << "08/01/2024 12" << today;
    }
    void catchUp() {
        QFETCH(QString, catchUp);
        QFETCH(QString, lastRound);
        QFETCH(QStringList, fetched);
        HttpServer server;
        auto db = schedule::create(QStringLiteral("Bdatos"));
        const auto add = [&](const QString& name, const QString& hours, int day) {
            server.serve("/" + name + ".htm", name.toUtf8());
            schedule::Row r = row(server.url("/" + name + ".htm"), name + ".htm", hours);
            r.days = {0, 0, 0, 0, 0, 0, 0};
            r.days[day] = 1;
            schedule::insert(*db, r);
        };
        constexpr int monday = 0, sunday = 6;
        add("missed", "0708", monday);
        add("both", "0910", monday);
        add("now", "10", monday);
        add("yesterday", "10", sunday);
        add("too old", "09", sunday);
        db.reset();
        // isNull keeps the off-by-default row from writing the setting at all.
        if (!catchUp.isNull()) setSetting("CatchUp", catchUp);
        if (!lastRound.isNull()) QVERIFY(schedule::recordLastRound(lastRound));

        Engine e;
        e.scheduler.setCatchUp(catchUp == "1");
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QCOMPARE(server.requests(), fetched);
        QStringList steps;
        // Job numbers follow the order of the fetched list, and each address shows as host, port
        // and path because every path here has one segment.
        for (int job = 1; job <= fetched.size(); ++job)
            steps << QStringLiteral("start %1 127.0.0.1:%2%3")
                         .arg(job)
                         .arg(server.port())
                         .arg(fetched[job - 1])
                  << "ok";
        steps << "all ok";
        QCOMPARE(e.recorder.steps, steps);
        QStringList logged;
        for (const QString& path : fetched)
            logged << "OK    08/01/2024 10:37:00  " + server.url(path);
        QCOMPARE(logLines(), logged);
        for (const QString& path : fetched)
            QCOMPARE(fileBytes(path.mid(1)), path.mid(1).chopped(4).toUtf8());
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 10"));

        // The next tick of the same hour starts nothing; the next hour catches nothing up.
        QCOMPARE(e.scheduler.tick(), engine::Scheduler::Tick::SameHour);
        // At 11 no row is due and no hour lies between 10 and now, so no request is made, and the
        // recorded hour moves to 11.
        Clock::setFixed(kMondayTen.addSecs(3600));
        server.clearRequests();
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QCOMPARE(server.requests(), QStringList{});
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 11"));
    }

    // Each working folder has its own lock, so its own last round: a KAVO in
    // another folder meanwhile takes nothing from this folder's catch-up.
    void lastRoundIsKeptPerWorkingFolder() {
        HttpServer server;
        server.serve("/a11.htm", "a at 11");
        server.serve("/b11.htm", "b at 11");
        // Schedules page.htm at 11 in whichever folder is current.
        const auto scheduleIn = [&](const QString& path) {
            auto db = schedule::create(QStringLiteral("Bdatos"));
            schedule::insert(*db, row(server.url(path), "page.htm", "11"));
        };
        // freshWorkDir returns the folder it makes current, and first is kept so the test can come
        // back to it.
        const QString first = sandbox::freshWorkDir();
        scheduleIn("/a11.htm");
        {
            Engine e;  // folder one, 10:37
            e.scheduler.setCatchUp(true);
            // At 10:37 the 11 o'clock row is not due, and folder one records 10.
            QCOMPARE(e.runRound(), std::optional<bool>(true));
        }
        const QString second = sandbox::freshWorkDir();
        scheduleIn("/b11.htm");
        Clock::setFixed(kMondayTen.addSecs(3600));
        {
            Engine e;  // folder two, 11:37
            e.scheduler.setCatchUp(true);
            QCOMPARE(e.runRound(), std::optional<bool>(true));
        }
        // Folder two's round at 11:37 fetched only its own row.
        QCOMPARE(server.requests(), QStringList{"/b11.htm"});
        server.clearRequests();

        // Folder one again at 12:37: its 11 o'clock was missed here.
        QVERIFY(QDir::setCurrent(first));
        Clock::setFixed(kMondayTen.addSecs(2 * 3600));
        Engine e;
        e.scheduler.setCatchUp(true);
        // Folder one's own record says 10, so 11 counts as missed here even though folder two ran
        // at 11.
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QCOMPARE(server.requests(), QStringList{"/a11.htm"});
        QCOMPARE(fileBytes("page.htm"), QByteArray("a at 11"));
        // Each folder keeps its hour in its own lastround.txt, and no LastRound setting is
        // written.
        QCOMPARE(sandbox::readBytes(first + "/lastround.txt"), QByteArray("08/01/2024 12\n"));
        QCOMPARE(sandbox::readBytes(second + "/lastround.txt"), QByteArray("08/01/2024 11\n"));
        QCOMPARE(setting("LastRound"), QString());
    }

    // The hour earlier versions kept in the settings for every folder is taken
    // over by the first folder that begins a round, and then no longer kept
    // there: another folder does not catch up from it.
    void earlierLastRoundIsTakenOverOnce() {
        HttpServer server;
        server.serve("/a09.htm", "a at 09");
        server.serve("/b11.htm", "b at 11");
        setSetting("CatchUp", "1");
        // Before the round, a LastRound setting at 08 is the only record of a last round.
        setSetting("LastRound", "08/01/2024 08");
        const QString first = sandbox::freshWorkDir();
        schedule::insert(*schedule::create(QStringLiteral("Bdatos")),
                         row(server.url("/a09.htm"), "page.htm", "09"));
        // With no lastround.txt yet, lastRound falls back to the setting.
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 08"));
        {
            Engine e;  // 10:37: 09 was missed since the earlier record
            e.scheduler.setCatchUp(true);
            QCOMPARE(e.runRound(), std::optional<bool>(true));
        }
        QCOMPARE(server.requests(), QStringList{"/a09.htm"});
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 10"));
        // After the round the hour lives in the folder's file, and the key is gone from the
        // settings file altogether, while CatchUp stays.
        QCOMPARE(setting("LastRound"), QString());
        QVERIFY(!sandbox::readBytes(sandbox::settingsFile()).contains("LastRound"));
        QCOMPARE(setting("CatchUp"), QStringLiteral("1"));
        server.clearRequests();

        // Another folder at 12:37 has no round of its own yet: nothing to catch up.
        sandbox::freshWorkDir();
        schedule::insert(*schedule::create(QStringLiteral("Bdatos")),
                         row(server.url("/b11.htm"), "page.htm", "11"));
        // The second folder no longer sees the 08 record, so its first round catches nothing up
        // even though 11 has passed.
        QCOMPARE(schedule::lastRound(), QString());
        Clock::setFixed(kMondayTen.addSecs(2 * 3600));
        Engine e;
        e.scheduler.setCatchUp(true);
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QCOMPARE(server.requests(), QStringList{});
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 12"));
        // The second folder's round leaves the first folder's file untouched.
        QCOMPARE(sandbox::readBytes(first + "/lastround.txt"), QByteArray("08/01/2024 10\n"));
    }

    // An address that cannot be requested at all, a target naming the
    // program's own files: that row's error, wherever it stands, and the
    // round goes on.
    void rowThatCannotBeFetched_data() {
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("first");
        for (bool first : {true, false}) {
            const char* where = first ? "first" : "after a good row";
            // Three addresses that cannot become a request: no host, a blank in the host, and an
            // empty host with a port.
            for (const char* address : {"http:///x.htm", "http://a b/x.htm", "http://:80/x.htm"})
                QTest::addRow("%s, %s", address, where)
                    << QVariant(QString::fromLatin1(address)) << "x.htm" << first;
            // An invalid QVariant is stored as NULL in the address column.
            QTest::addRow("no address, %s", where) << QVariant() << "x.htm" << first;
            // These targets name the program's own files: by relative name, by drive path, or the
            // settings file itself.
            QTest::addRow("the schedule, %s", where)
                << QVariant("/own.htm") << "Bdatos.mdb" << first;
            QTest::addRow("the log, %s", where) << QVariant("/own.htm") << "downloads.log" << first;
            QTest::addRow("the schedule by its drive path, %s", where)
                << QVariant("/own.htm") << "<work>/Bdatos.mdb" << first;
            QTest::addRow("the settings, %s", where)
                << QVariant("/own.htm") << "<settings>" << first;
            QTest::addRow("the last round, %s", where)
                << QVariant("/own.htm") << "lastround.txt" << first;
        }
    }
    void rowThatCannotBeFetched() {
        QFETCH(QVariant, address);
        QFETCH(QString, target);
        QFETCH(bool, first);
        HttpServer server;
        const QByteArray page = "<html>the page</html>";
        server.serve("/own.htm", page);
        server.serve("/good.htm", "good");
        // Paths beginning with / become addresses on the loopback server, so a target naming a
        // program file comes with a real page that could be written into it.
        if (address.isValid() && address.toString().startsWith('/'))
            address = server.url(address.toString());
        // Through the drive that maps to the root folder, as a user could type them.
        target.replace("<work>", QDir::currentPath())
            .replace("<settings>", sandbox::settingsFile());
        if (target.startsWith('/')) target = "Z:" + target.replace('/', '\\');
        auto db = schedule::create(QStringLiteral("Bdatos"));
        const auto addGood = [&](const QString& name) {
            schedule::insert(*db, row(server.url("/good.htm"), name, "10"));
        };
        if (!first) addGood("before.htm");
        // A raw INSERT lets the address be NULL or any text; the row is due in this round at hour
        // 10, like the good rows.
        db->Execute(
            QStringLiteral("INSERT INTO URL_COPY VALUES (?, ?, 1, 0, 0, 0, 0, 0, 0, 0, '10')"),
            {address, target});
        addGood("after.htm");
        db.reset();
        // Takes the schedule's bytes after closing it, to show after the round that it was not
        // overwritten.
        const QByteArray scheduleBefore = fileBytes("Bdatos.mdb");

        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(false));
        // The expected start step cuts the address the way Recorder does; a NULL address gives an
        // empty text.
        const QString shown = address.toString().section('/', -2);
        QStringList steps;
        if (!first)
            steps << "start 1 127.0.0.1:" + QString::number(server.port()) + "/good.htm"
                  << "ok";
        steps << QStringLiteral("start %1 %2").arg(first ? 1 : 2).arg(shown) << "failed"
              << QStringLiteral("start %1 127.0.0.1:%2/good.htm")
                     .arg(first ? 2 : 3)
                     .arg(server.port())
              << "ok"
              << "not all ok";
        QCOMPARE(e.recorder.steps, steps);
        QStringList lines;
        if (!first) lines << "OK    08/01/2024 10:37:00  " + server.url("/good.htm");
        // The failed row is logged with its address as stored, which is empty for NULL.
        lines << "ERROR 08/01/2024 10:37:00  " + address.toString()
              << "OK    08/01/2024 10:37:00  " + server.url("/good.htm");
        QCOMPARE(logLines(), lines);
        QCOMPARE(fileBytes("after.htm"), QByteArray("good"));
        // None of the program's files took the page: the schedule's bytes, the settings and the
        // recorded hour are as expected, and no part file is left, hidden ones included.
        QCOMPARE(fileBytes("Bdatos.mdb"), scheduleBefore);
        QVERIFY(!sandbox::readBytes(sandbox::settingsFile()).contains(page));
        QCOMPARE(fileBytes("lastround.txt"), QByteArray("08/01/2024 10\n"));
        QCOMPARE(QDir().entryList({"*kavopart*"}, QDir::Files | QDir::Hidden), QStringList{});
    }

    // An address edited into the schedule with a line break in it: its outcome
    // stays on one line of the log, the break written escaped, and nothing it
    // carries after the break reads as a line of its own.
    void lineBreakInAnAddressStaysOnItsLogLine_data() {
        QTest::addColumn<QString>("breakText");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("CR LF") << "\r\n"
                               << "%0D%0A";
        QTest::newRow("LF") << "\n"
                            << "%0A";
        QTest::newRow("CR") << "\r"
                            << "%0D";
    }
    void lineBreakInAnAddressStaysOnItsLogLine() {
        QFETCH(QString, breakText);
        QFETCH(QString, escaped);
        HttpServer server;
        server.serve("/a.htm", "a");
        server.serve("/good.htm", "good");
        // forged is a whole log line in the log's own form, so an unescaped break would make it
        // read as a separate OK entry.
        const QString forged = "OK    08/01/2024 10:37:00  " + server.url("/forged.htm");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        db->Execute(
            QStringLiteral("INSERT INTO URL_COPY VALUES (?, ?, 1, 0, 0, 0, 0, 0, 0, 0, '10')"),
            {server.url("/a.htm") + breakText + forged, "a.htm"});
        schedule::insert(*db, row(server.url("/good.htm"), "good.htm", "10"));
        db.reset();

        Engine e;
        QCOMPARE(e.runRound(), std::optional<bool>(false));
        // The break appears escaped and the forged text stays on the ERROR line; the good row's
        // line follows as the second line.
        QCOMPARE(
            logLines(),
            (QStringList{"ERROR 08/01/2024 10:37:00  " + server.url("/a.htm") + escaped + forged,
                         "OK    08/01/2024 10:37:00  " + server.url("/good.htm")}));
        QCOMPARE(fileBytes("good.htm"), QByteArray("good"));
    }

    // A schedule another program holds at a tick: the tick gives up soon and
    // says so, the hour is not taken as done, and the next tick runs it.
    void busyScheduleLeavesTheHourForTheNextTick() {
        HttpServer server;
        server.serve("/page.htm", "page");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row(server.url("/page.htm"), "page.htm", "10"));
        db.reset();
        // Recording 09 first lets the test show that the record stays unchanged while the schedule
        // is busy.
        QVERIFY(schedule::recordLastRound("08/01/2024 09"));

        Engine e;
        // ForeignLock holds the schedule file the way another program would.
        ForeignLock lock(QStringLiteral("Bdatos.mdb"));
        QVERIFY(lock.locked());
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(e.scheduler.tick(), engine::Scheduler::Tick::ScheduleBusy);
        // The busy tick must give up within two seconds instead of waiting out the lock.
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 09"));
        QCOMPARE(server.requests(), QStringList{});

        // Once the lock is released, the same hour is still pending and runs on the next tick.
        lock.release();
        QCOMPARE(e.runRound(), std::optional<bool>(true));
        QCOMPARE(server.requests(), QStringList{"/page.htm"});
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 10"));
    }

    // A file that is not a database is no busy schedule.
    void spoiledScheduleIsNoBusySchedule() {
        // A real schedule is created first, and its file is then overwritten with 4096 bytes that
        // are no database.
        schedule::create(QStringLiteral("Bdatos")).reset();
        writeFile("Bdatos.mdb", QByteArray(4096, 'x'));
        Engine e;
        // Such a file gives Failed, not ScheduleBusy.
        QCOMPARE(e.scheduler.tick(), engine::Scheduler::Tick::Failed);
    }
};

KAVO_TEST_CORE_MAIN(TestRound)
#include "tst_round.moc"
