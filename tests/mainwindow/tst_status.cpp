/*
 * Tests the main window's once-a-second speed refresh and its download log. Each test starts from
 * a fresh work folder, cleared settings, a local HTTP server, a fixed clock and a new schedule
 * database, and cleanup tears these down again. The speed test sets the window's counters, calls
 * Timer2_Timer by hand, and reads the status line, the caption and the drop bar. The log tests add
 * rows, run one round through runRound, and then read the log file or the folder.
 */
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "platform/clock.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindow_fixture.h"
#include "support/hostfiles.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using namespace mainwindowtest;
using platform::Clock;

// The speed shown once a second and the event log.
class TestStatus : public QObject {
    Q_OBJECT
private:
    // Work folder of the current test; downloads.log and the fetched files land here.
    QString work_;
    std::unique_ptr<HttpServer> server_;

private slots:
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
        setDebug("Constraint", "0");
        server_ = std::make_unique<HttpServer>();
        // Rows added with hour "13" are due at this fixed time; rows with hour "14" are not.
        Clock::setFixed(mondayAt(13, 5));
        schedule::create("Bdatos");
    }
    void cleanup() {
        // Undoes what init set up, so the next test finds no window, server or fixed clock left
        // over.
        Registry::instance().destroyAll();
        server_.reset();
        Clock::clearFixed();
    }

    void speedTick_data() {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("bar");
        // 112 - 100 = 12 Kb arrived in the second, and all three texts show 12.
        QTest::newRow("12 Kb in the second")
            << qint64(100) << qint64(112) << true << "Speed:  12 Kb/s"
            << "KAVO 12 Kb/s"
            << "12 Kb/s";
        // The status line cuts the number, leading space included, to four characters, so " 1000"
        // shows as " 100"; the caption and the drop bar keep the whole 1000.
        QTest::newRow("1000 Kb: the line keeps 4 characters")
            << qint64(0) << qint64(1000) << true << "Speed:  100 Kb/s"
            << "KAVO 1000 Kb/s"
            << "1000 Kb/s";
        // 80000 - 40000 = 40000 Kb, beyond a 16-bit count; the line again shows only " 400".
        QTest::newRow("past 16 bits")
            << qint64(40000) << qint64(80000) << true << "Speed:  400 Kb/s"
            << "KAVO 40000 Kb/s"
            << "40000 Kb/s";
        QTest::newRow("nothing came") << qint64(7) << qint64(7) << false << "Speed:  0 Kb/s"
                                      << "KAVO 0 Kb/s"
                                      << "0 Kb/s";
        // Now is below before, so speed_kb comes out as -897, yet every text shows 0 and the drop
        // bar is not busy.
        QTest::newRow("a new transfer restarted the count")
            << qint64(900) << qint64(3) << false << "Speed:  0 Kb/s"
            << "KAVO 0 Kb/s"
            << "0 Kb/s";
    }
    void speedTick() {
        QFETCH(qint64, before);
        QFETCH(qint64, now);
        QFETCH(bool, busy);
        QFETCH(QString, line);
        QFETCH(QString, caption);
        QFETCH(QString, bar);
        MainWindow* form = win<MainWindow>();
        DropBar* drop = win<DropBar>();
        // Starts from the opposite visibility, so the check after the tick proves the tick itself
        // set it.
        drop->Label10->setVisible(!busy);
        form->last_received_kb = before;
        form->received_kb = now;

        form->Timer2_Timer();
        QCOMPARE(form->speed_kb, now - before);
        QCOMPARE(form->Label9->text(), line);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(drop->Label3->text(), bar);
        QCOMPARE(drop->Label10->isVisibleTo(drop), busy);
        // The tick stores the current count as the new baseline, so the next tick measures only
        // what arrives after it.
        QCOMPARE(form->last_received_kb, now);

        // The next second with nothing new settles at 0.
        form->Timer2_Timer();
        QCOMPARE(form->Label9->text(), QStringLiteral("Speed:  0 Kb/s"));
        QVERIFY(!drop->Label10->isVisibleTo(drop));
    }

    // One CRLF-ended line per outcome, appended below what the file held.
    void logLines() {
        setDebug("log", "1");
        sandbox::writeBytes(work_ + "/downloads.log", "an older line\r\n");
        server_->serve("/ok.htm", "fine");
        server_->status("/gone.htm", 404);
        addRow(server_->url("/ok.htm"), "ok.htm", kMondayOnly, "13");
        addRow(server_->url("/gone.htm"), "gone.htm", kMondayOnly, "13");
        // Hour 14 is not due at the fixed time, so this row is not fetched and gets no log line.
        addRow(server_->url("/later.htm"), "later.htm", kMondayOnly, "14");
        // The result is false because one of the due rows failed.
        QCOMPARE(runRound(win<MainWindow>()), std::optional<bool>(false));
        QCOMPARE(logBytes(),
                 "an older line\r\n"
                 "OK    08/01/2024 13:05:00  " +
                     server_->url("/ok.htm").toUtf8() +
                     "\r\n"
                     "ERROR 08/01/2024 13:05:00  " +
                     server_->url("/gone.htm").toUtf8() + "\r\n");
    }

    void missingLogIsCreated() {
        setDebug("log", "1");
        server_->serve("/ok.htm", "fine");
        addRow(server_->url("/ok.htm"), "ok.htm", kMondayOnly, "13");
        QCOMPARE(runRound(win<MainWindow>()), std::optional<bool>(true));
        // Qualified because this class's slot logLines hides the fixture function of the same
        // name.
        QCOMPARE(mainwindowtest::logLines(),
                 QStringList{"OK    08/01/2024 13:05:00  " + server_->url("/ok.htm")});
    }

    // With the log off nothing is created or touched, whatever the outcome;
    // switching it on while running changes nothing before the next start.
    void logOffTouchesNoFile() {
        server_->serve("/ok.htm", "fine");
        server_->status("/gone.htm", 500);
        addRow(server_->url("/ok.htm"), "ok.htm", kMondayOnly, "13");
        addRow(server_->url("/gone.htm"), "gone.htm", kMondayOnly, "13");
        MainWindow* form = win<MainWindow>();
        // Turns the log on while the program runs; the setting reads 1, but the round below still
        // writes no log.
        form->Check1->click();
        QCOMPARE(debug("log"), QStringLiteral("1"));
        QCOMPARE(runRound(form), std::optional<bool>(false));
        // Both outcomes are listed even with no log, and the failed gone.htm leaves no file
        // behind.
        QCOMPARE(items(form->List2), (QStringList{"OK", "ERROR"}));
        // No log; the round's hour is the folder's own record, log or not.
        QCOMPARE(sandbox::entriesOf(work_), (QStringList{"Bdatos.mdb", "lastround.txt", "ok.htm"}));
    }

    // A success line that cannot be written makes the transfer an error.
    void unwritableLogTurnsSuccessIntoError() {
        setDebug("log", "1");
        // The relative path lands in the work folder, as the final check on work_ shows.
        QDir().mkdir("downloads.log");  // a folder where the file should be
        server_->serve("/ok.htm", "fine");
        addRow(server_->url("/ok.htm"), "ok.htm", kMondayOnly, "13");
        MainWindow* form = win<MainWindow>();
        QCOMPARE(runRound(form), std::optional<bool>(false));
        QCOMPARE(items(form->List2), QStringList{"ERROR"});
        // The status reads "File error" even though the page itself was saved, as the next check
        // shows.
        QCOMPARE(form->Label7[1]->text(), QStringLiteral("File error"));
        QCOMPARE(sandbox::readBytes(work_ + "/ok.htm"), QByteArray("fine"));
        QVERIFY(QFileInfo(work_ + "/downloads.log").isDir());
    }
};

KAVO_TEST_MAIN(TestStatus)
#include "tst_status.moc"
