/*
 * Runs the built program with --once in a fresh working folder, with cleared settings and a local
 * HttpServer, and checks its exit status, the requests that reach the server, its "kavo: " lines,
 * the files it writes and the log. Each test builds the schedule first with schedule::create and
 * addRow and then makes one runKavo call. Each check on work_ relies on that run sharing the
 * test's current folder. init gives every test a new folder, new settings and a new server, and
 * cleanup drops the server, so no test sees another's requests.
 */
#include <QProcess>
#include <QtTest>

#include "engine/rules/missedhours.h"
#include "mainwindow/mainwindow_fixture.h"
#include "schedule/hours.h"
#include "schedule/lastround.h"
#include "support/foreignlock.h"
#include "support/hostfiles.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using namespace mainwindowtest;

namespace {

// The twenty-four two-digit hours from 00 to 23, so a row with this hour code is due whatever hour
// the test runs at.
const QString kAllHours = QStringLiteral("000102030405060708091011121314151617181920212223");

// The defaults stay in place when the run times out, so a hang fails the NormalExit and exit code
// comparisons instead of passing them.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray output;
};

// The built program, run in the current working folder with the test's own
// home and settings.
Run runKavo(const QStringList& arguments) {
    QProcess kavo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a desktop session, and the five-second
    // limit keeps a failing request well inside the two-minute wait below.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KAVO_TIMEOUT_SECONDS", "5");
    kavo.setProcessEnvironment(env);
    // Stdout and stderr come back as one stream, so a test reads the "kavo: " lines and the busy
    // message from run.output alike.
    kavo.setProcessChannelMode(QProcess::MergedChannels);
    kavo.start(QStringLiteral(KAVO_BINARY), arguments);
    Run run;
    // After two minutes the process is killed and the default Run is returned without its output.
    if (!kavo.waitForFinished(120000)) {
        kavo.kill();
        kavo.waitForFinished();
        return run;
    }
    run.exitCode = kavo.exitCode();
    run.status = kavo.exitStatus();
    run.output = kavo.readAll();
    return run;
}

}  // namespace

// kavo --once: the round of this hour at once, then the exit status says how it went.
class TestOnce : public QObject {
    Q_OBJECT
private:
    QString work_;
    std::unique_ptr<HttpServer> server_;

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo::exists(QStringLiteral(KAVO_BINARY)),
                 "build the program first");
    }
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
        server_ = std::make_unique<HttpServer>();
    }
    void cleanup() { server_.reset(); }

    void exitStatusOfTheRound_data() {
        // An entry such as {"/a.htm", "-", "/b.htm"} makes three rows: page0 and page2 are due
        // every hour, and page1 points at /never.htm, which the server never serves, so a wrongly
        // fetched "-" row would show up in the request list.
        QTest::addColumn<QStringList>("rows");  // path on the server, or "-" for a row never due
        QTest::addColumn<int>("exitCode");
        QTest::newRow("nothing due") << QStringList{"-", "-"} << 0;
        QTest::newRow("every download OK") << QStringList{"/a.htm", "-", "/b.htm"} << 0;
        QTest::newRow("one failed") << QStringList{"/a.htm", "/missing.htm", "/b.htm"} << 1;
        QTest::newRow("no schedule yet") << QStringList{} << 0;
    }
    void exitStatusOfTheRound() {
        QFETCH(QStringList, rows);
        QFETCH(int, exitCode);
        setDebug("log", "1");
        server_->serve("/a.htm", "page a <img src=\"a.jpg\">");
        server_->serve("/a.jpg", "picture a", "image/jpeg");
        server_->serve("/b.htm", "page b");
        QStringList expected;
        // With no rows no schedule is made beforehand, so the later check that Bdatos.mdb exists
        // shows that the run created it itself.
        if (!rows.isEmpty()) schedule::create("Bdatos");
        for (int i = 0; i < rows.size(); ++i) {
            const bool due = rows[i] != "-";
            addRow(server_->url(due ? rows[i] : "/never.htm"), QString("page%1.htm").arg(i),
                   kEveryDay, due ? kAllHours : QString());
            if (due) expected << rows[i];
        }
        // Page a links a.jpg, which is fetched right after its page, so for {"/a.htm", "-",
        // "/b.htm"} the expected requests become /a.htm, /a.jpg, /b.htm.
        if (expected.contains("/a.htm")) expected.insert(expected.indexOf("/a.htm") + 1, "/a.jpg");

        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(server_->requests(), expected);
        QCOMPARE(QFileInfo::exists(work_ + "/Bdatos.mdb"), true);
        const QStringList lines = logLines();
        // One log line per due row: two for {"/a.htm", "-", "/b.htm"} and none for {"-", "-"}.
        QCOMPARE(lines.size(), int(rows.size() - rows.count("-")));
        if (rows.value(0) == "/a.htm") {
            // The picture is saved under the row's target name plus its place on the page:
            // page0.htm, picture 1, gives page0.htm1.jpg.
            QCOMPARE(sandbox::readBytes(work_ + "/page0.htm1.jpg"), QByteArray("picture a"));
            QVERIFY(lines.first().startsWith("OK    "));
            QVERIFY(lines.first().endsWith("  " + server_->url("/a.htm")));
        }
    }

    // Each failed download says on stderr what failed and why, one line each;
    // the rows that went well, and those not due, say nothing.
    void failedDownloadsSayWhy_data() {
        QTest::addColumn<QString>("address");  // a path on the server, or a whole address
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("why");    // part of the reason given
        QTest::addColumn<QString>("shown");  // the address as the line shows it; empty: as stored
        QTest::newRow("target folder missing") << "/a.htm"
                                               << "nofolder\\a.htm"
                                               << "No such file or directory"
                                               << "";
        QTest::newRow("target folder is a file") << "/a.htm"
                                                 << "afile\\a.htm"
                                                 << "Not a directory"
                                                 << "";
        QTest::newRow("page not found") << "/missing.htm"
                                        << "m.htm"
                                        << "404"
                                        << "";
        QTest::newRow("address without a host") << "http:///x.htm"
                                                << "x.htm"
                                                << "not an http or https address"
                                                << "";
        // The CR LF is expected back percent-encoded, so the address cannot split the reason into
        // a second line that looks like another message.
        QTest::newRow("line break in the address") << "/a.htm\r\nforged"
                                                   << "b.htm"
                                                   << ""
                                                   << "/a.htm%0D%0Aforged";
    }
    void failedDownloadsSayWhy() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QFETCH(QString, why);
        QFETCH(QString, shown);
        server_->serve("/a.htm", "page a");
        server_->serve("/b.htm", "page b");
        server_->status("/missing.htm", 404, "not here");
        sandbox::writeBytes(work_ + "/afile", "a file");
        // A leading slash marks a path on the test server, and the whole address is built from it;
        // any other value is stored as given.
        if (address.startsWith('/')) address = server_->url(address);
        if (shown.startsWith('/')) shown = server_->url(shown);
        if (shown.isEmpty()) shown = address;
        schedule::create("Bdatos");
        addRow(server_->url("/b.htm"), "good.htm", kEveryDay, kAllHours);
        addRow(server_->url("/never.htm"), "never.htm", kEveryDay, QString());
        addRow(address, target, kEveryDay, kAllHours);

        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QStringList said;
        for (const QByteArray& line : run.output.split('\n'))
            if (line.startsWith("kavo: ")) said << QString::fromUtf8(line);
        // The good row and the row never due add no "kavo: " line, so exactly one line is
        // expected, from the failing row.
        QCOMPARE(said.size(), 1);
        const QString start = "kavo: could not download " + shown + " to " + target + ": ";
        QVERIFY2(said[0].startsWith(start), qPrintable(said[0]));
        QVERIFY2(said[0].size() > start.size() && said[0].contains(why), qPrintable(said[0]));
        QCOMPARE(sandbox::readBytes(work_ + "/good.htm"), QByteArray("page b"));
        QCOMPARE(logLines(), QStringList{});  // the log stays off, as set
    }

    // A run that cannot do its round ends at once with 1 instead of waiting
    // for someone to close the message.
    void failingRunExitsWithOne_data() {
        QTest::addColumn<bool>("nameStored");
        QTest::newRow("schedule cannot be created") << false;
        QTest::newRow("schedule cannot be read") << true;
    }
    void failingRunExitsWithOne() {
        QFETCH(bool, nameStored);
        // The file in place of the schedule is no database. Without the stored name the run tries
        // to create the schedule over it, and with the name it tries to read it. Both must end
        // with 1 and leave the bytes as written.
        sandbox::writeBytes(work_ + "/Bdatos.mdb", "not a database");
        if (nameStored)
            platform::SaveSetting(schedule::kSettingsApp, schedule::kBindingsSection,
                                  schedule::kNameKey, "Bdatos.mdb");
        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(sandbox::readBytes(work_ + "/Bdatos.mdb"), QByteArray("not a database"));
    }

    // --once reads CATCH UP: the hour before the run, missed since the last
    // round two hours back, is fetched only with it on.
    void catchesUpWhenAsked_data() {
        QTest::addColumn<QString>("catchUp");
        QTest::addColumn<QStringList>("fetched");
        QTest::newRow("on") << "1" << QStringList{"/missed.htm"};
        QTest::newRow("off") << "0" << QStringList{};
    }
    void catchesUpWhenAsked() {
        QFETCH(QString, catchUp);
        QFETCH(QStringList, fetched);
        const QDateTime now = QDateTime::currentDateTime();
        server_->serve("/missed.htm", "missed");
        schedule::create("Bdatos");
        // The row is due only in the hour before now, and the last round is recorded two hours
        // back, so that hour lies between the last round and this run.
        addRow(server_->url("/missed.htm"), "missed.htm", kEveryDay,
               schedule::hourCode(now.addSecs(-3600).time()));
        platform::SaveSetting(schedule::kSettingsApp, "Options", "CatchUp", catchUp);
        // The missed hour only counts as missed when the recorded stamp is older than it.
        QVERIFY(schedule::recordLastRound(engine::roundStamp(now.addSecs(-2 * 3600))));
        const Run run = runKavo({"--once"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(server_->requests(), fetched);
        // Whatever was fetched, this hour is recorded (a run at the turn of the hour records the
        // next).
        const QString recorded = schedule::lastRound();
        QVERIFY2(recorded == engine::roundStamp(now) ||
                     recorded == engine::roundStamp(now.addSecs(3600)),
                 qPrintable(recorded));
    }

    // A schedule another program holds: the run ends with 1 and says so, and
    // leaves the hour to the next run.
    void busyScheduleEndsTheRunWithOne() {
        server_->serve("/a.htm", "a");
        schedule::create("Bdatos");
        addRow(server_->url("/a.htm"), "a.htm", kEveryDay, kAllHours);
        // The lock holds the schedule file for the length of the run, so the run cannot open it.
        ForeignLock lock(work_ + "/Bdatos.mdb");
        QVERIFY(lock.locked());
        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("The download list is busy, trying again at the next run"),
                 run.output.constData());
        QCOMPARE(server_->requests(), QStringList{});
        // No round is recorded, so the next run still finds this hour due.
        QCOMPARE(schedule::lastRound(), QString());
    }

    void helpNamesTheOption() {
        // With merged channels the help text is found wherever the program prints it.
        const Run run = runKavo({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.output.contains("--once"));
    }
};

KAVO_TEST_MAIN(TestOnce)
#include "tst_once.moc"
