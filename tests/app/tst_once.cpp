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

const QString kAllHours = QStringLiteral("000102030405060708091011121314151617181920212223");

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
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KAVO_TIMEOUT_SECONDS", "5");
    kavo.setProcessEnvironment(env);
    kavo.setProcessChannelMode(QProcess::MergedChannels);
    kavo.start(QStringLiteral(KAVO_BINARY), arguments);
    Run run;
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
        if (!rows.isEmpty()) schedule::create("Bdatos");
        for (int i = 0; i < rows.size(); ++i) {
            const bool due = rows[i] != "-";
            addRow(server_->url(due ? rows[i] : "/never.htm"), QString("page%1.htm").arg(i),
                   kEveryDay, due ? kAllHours : QString());
            if (due) expected << rows[i];
        }
        if (expected.contains("/a.htm")) expected.insert(expected.indexOf("/a.htm") + 1, "/a.jpg");

        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(server_->requests(), expected);
        QCOMPARE(QFileInfo::exists(work_ + "/Bdatos.mdb"), true);
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), int(rows.size() - rows.count("-")));
        if (rows.value(0) == "/a.htm") {
            QCOMPARE(sandbox::readBytes(work_ + "/page0.htm1.jpg"), QByteArray("picture a"));
            QVERIFY(lines.first().startsWith("OK    "));
            QVERIFY(lines.first().endsWith("  " + server_->url("/a.htm")));
        }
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
        addRow(server_->url("/missed.htm"), "missed.htm", kEveryDay,
               schedule::hourCode(now.addSecs(-3600).time()));
        platform::SaveSetting(schedule::kSettingsApp, "Options", "CatchUp", catchUp);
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
        ForeignLock lock(work_ + "/Bdatos.mdb");
        QVERIFY(lock.locked());
        const Run run = runKavo({"--once"});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains("The download list is busy, trying again at the next run"),
                 run.output.constData());
        QCOMPARE(server_->requests(), QStringList{});
        QCOMPARE(schedule::lastRound(), QString());
    }

    void helpNamesTheOption() {
        const Run run = runKavo({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.output.contains("--once"));
    }
};

KAVO_TEST_MAIN(TestOnce)
#include "tst_once.moc"
