/*
 * Tests of the hourly rounds as the main window runs them. init fixes the clock at Monday 10:37,
 * creates an empty schedule, a pages folder and a loopback HTTP server, and stores Constraint "0".
 * scheduled serves a page and adds its row. loadForm records what the window shows each time a
 * download starts connecting. runRound ticks and waits for roundEnded. The tests then compare the
 * server's requests, both lists, the progress values and the files written. Other tests cover hour
 * changes, the first-tick notice, the drop bar's height, failures of the schedule database, a busy
 * schedule, catch-up and quotes in rows.
 */
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "notices/startnotice.h"
#include "notices/messagewindow.h"
#include "platform/clock.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindow_fixture.h"
#include "schedule/lastround.h"
#include "support/foreignlock.h"
#include "support/hostfiles.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using namespace mainwindowtest;
using platform::Clock;

// The hourly scheduler as the main window runs it: ticks called directly on
// a fixed clock, pages served on loopback.
class TestRounds : public QObject {
    Q_OBJECT
private:
    QString work_;
    // A new server is made in each init and destroyed in cleanup.
    std::unique_ptr<HttpServer> server_;
    // The form most recently loaded by loadForm; the connection lambda reads its controls.
    MainWindow* form_ = nullptr;
    // Four parallel lists filled by the connection in loadForm, with one entry per connecting
    // download; init clears them.
    AtConnect seen_;

    // For example, page("a") is the server's URL for "/a.htm", and body("a") is "<html>a</html>".
    QString page(const QString& name) { return server_->url("/" + name + ".htm"); }
    QByteArray body(const QString& name) { return "<html>" + name.toUtf8() + "</html>"; }

    // A page on the server and its row in the schedule.
    void scheduled(const QString& name, const QString& hora, const QString& days = kMondayOnly) {
        // The page is served before its row exists. The destination "pages\\a.htm" ends up as
        // work_/pages/a.htm, as threeRowsDueAtOneHour reads it.
        server_->serve("/" + name + ".htm", body(name));
        addRow(page(name), "pages\\" + name + ".htm", days, hora);
    }

    QStringList requested() const { return server_->requests(); }

    // Every state change reaches the lambda, but only icConnecting is recorded. Because form_ is
    // the context object, the connection ends when the form is destroyed.
    MainWindow* loadForm() {
        form_ = win<MainWindow>();
        connect(form_->scheduler->pages(), &platform::Inet::StateChanged, form_, [this](int state) {
            if (state != platform::Inet::icConnecting) return;
            seen_.roundProgress << form_->ProgressBar1->value();
            seen_.status << form_->Label7[1]->text();
            seen_.address << form_->Label3->text();
            seen_.barHeight << win<DropBar>()->geometryTw.height();
        });
        return form_;
    }

private slots:
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
        // With Constraint "0" the first tick shows no start notice, so rounds run without it.
        setDebug("Constraint", "0");
        QDir().mkdir("pages");
        server_ = std::make_unique<HttpServer>();
        seen_ = {};
        // Monday 10:37 gives the hour code "10" and the day column for Monday.
        Clock::setFixed(mondayAt(10));
        schedule::create("Bdatos");
    }
    // Windows are destroyed before the server is reset, and the fixed clock is cleared last.
    void cleanup() {
        Registry::instance().destroyAll();
        server_.reset();
        Clock::clearFixed();
    }

    void threeRowsDueAtOneHour() {
        // HORA holds two-digit hour codes run together: "0910" is 09 and 10, and "1011" is 10 and
        // 11, so all three rows are due at 10.
        scheduled("a", "10");
        scheduled("b", "0910");
        scheduled("c", "1011");
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));

        QCOMPARE(items(form->List1), (QStringList{page("a"), page("b"), page("c")}));
        QCOMPARE(items(form->List2), (QStringList{"OK", "OK", "OK"}));
        QCOMPARE(requested(), (QStringList{"/a.htm", "/b.htm", "/c.htm"}));
        QCOMPARE(seen_.address, (QStringList{page("a"), page("b"), page("c")}));
        // These are the progress values read as each of the three downloads starts connecting,
        // against a maximum of 3.
        QCOMPARE(seen_.roundProgress, (QList<int>{1, 1, 2}));
        QCOMPARE(form->ProgressBar1->maximum(), 3);
        QCOMPARE(seen_.status, (QStringList{"Negotiating transmision", "Negotiating transmision...",
                                            "Negotiating transmision..."}));
        for (const char* name : {"a", "b", "c"})
            QCOMPARE(sandbox::readBytes(work_ + "/pages/" + name + ".htm"), body(name));
        // Both bars stay until the next tick; the banner is gone for good.
        QVERIFY(form->ProgressBar1->isVisibleTo(form));
        QVERIFY(form->ProgressBar2->isVisibleTo(form));
        QVERIFY(!form->Picture1->isVisibleTo(form));
        QCOMPARE(form->Label3->text(), page("c"));
        QCOMPARE(form->Label4->text(), QStringLiteral("pages\\c.htm"));
        QVERIFY(!form->scheduler->roundRunning());
        QVERIFY(form->scheduler->isTicking());

        // The next tick hides both progress bars.
        form->scheduler->tick();
        QVERIFY(!form->ProgressBar1->isVisibleTo(form));
        QVERIFY(!form->ProgressBar2->isVisibleTo(form));
    }

    // Rows of today not due this hour are walked by a request that fails at
    // once; the network never sees them.
    void notDueRowsAreWalkedBySkipRequests() {
        // x (11), y (09, 11), z (empty) and w (12) are not due at 10; only a and b are fetched.
        scheduled("x", "11");
        scheduled("a", "10");
        scheduled("y", "0911");
        scheduled("z", "");
        scheduled("b", "10");
        scheduled("w", "12");
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(items(form->List1), (QStringList{page("a"), page("b")}));
        QCOMPARE(items(form->List2), (QStringList{"OK", "OK"}));
        QCOMPARE(requested(), (QStringList{"/a.htm", "/b.htm"}));
        // The maximum counts the two due rows. seen_ has just two entries, so the rows that are
        // not due never reach the connecting state.
        QCOMPARE(form->ProgressBar1->maximum(), 2);
        QCOMPARE(seen_.roundProgress, (QList<int>{1, 1}));
        QCOMPARE(form->Label3->text(), page("b"));
        QVERIFY(!QFile::exists(work_ + "/pages/x.htm"));
        QVERIFY(!QFile::exists(work_ + "/pages/w.htm"));
    }

    void noRowDueThisHour() {
        scheduled("x", "11");
        scheduled("y", "", kEveryDay);
        // The row is due at 10, but its Monday flag is 0.
        scheduled("z", "10", "0111111");  // every day but Monday
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QVERIFY(requested().isEmpty());
        // With nothing due, the maximum is 1, the status says it is waiting, the list stays empty
        // and Picture1 shows.
        QCOMPARE(form->ProgressBar1->maximum(), 1);
        QCOMPARE(form->Label7[1]->text(), QStringLiteral("Waiting for the next hour downloads..."));
        QVERIFY(form->List1->count() == 0);
        QVERIFY(form->Picture1->isVisibleTo(form));
        QVERIFY(form->scheduler->isTicking());
        QVERIFY(!form->scheduler->roundRunning());
    }

    void rowDueTwiceIsFetchedOnceAndCountsTwice() {
        // "1010" matches hour 10 twice, so the maximum is 3 (2 for a plus 1 for b), yet a is
        // requested only once.
        scheduled("a", "1010");
        scheduled("b", "10");
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested(), (QStringList{"/a.htm", "/b.htm"}));
        QCOMPARE(form->ProgressBar1->maximum(), 3);
        QCOMPARE(seen_.roundProgress, (QList<int>{1, 1}));
    }

    // The hour code comes from the clock's hour, the day column from its weekday.
    void dueByClock_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<bool>("due");
        const QDate monday(2024, 1, 8), wednesday(2024, 1, 10), saturday(2024, 1, 13),
            sunday(2024, 1, 14);
        // "0800" holds the codes 08 and 00, so at 00:15 the code "00" matches.
        QTest::newRow("midnight is 00")
            << QDateTime(monday, QTime(0, 15)) << kMondayOnly << "0800" << true;
        QTest::newRow("midnight is not 12")
            << QDateTime(monday, QTime(0, 15)) << kMondayOnly << "12" << false;
        QTest::newRow("noon is 12")
            << QDateTime(monday, QTime(12, 30)) << kMondayOnly << "12" << true;
        QTest::newRow("noon is not 00")
            << QDateTime(monday, QTime(12, 30)) << kMondayOnly << "00" << false;
        QTest::newRow("last minute of the hour")
            << QDateTime(monday, QTime(23, 59, 59)) << kMondayOnly << "23" << true;
        // The days string starts with Monday, so Wednesday is its third character.
        QTest::newRow("wednesday, miercoles") << QDateTime(wednesday, QTime(10, 0)) << "0010000"
                                              << "10" << true;
        QTest::newRow("wednesday, another day") << QDateTime(wednesday, QTime(10, 0)) << "1101111"
                                                << "10" << false;
        QTest::newRow("saturday, sabado") << QDateTime(saturday, QTime(10, 0)) << "0000010"
                                          << "10" << true;
        QTest::newRow("saturday, another day") << QDateTime(saturday, QTime(10, 0)) << "1111101"
                                               << "10" << false;
        QTest::newRow("sunday, domingo") << QDateTime(sunday, QTime(10, 0)) << "0000001"
                                         << "10" << true;
    }
    void dueByClock() {
        QFETCH(QDateTime, now);
        QFETCH(QString, days);
        QFETCH(QString, hora);
        QFETCH(bool, due);
        Clock::setFixed(now);
        scheduled("a", hora, days);
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested(), due ? QStringList{"/a.htm"} : QStringList{});
        // currentHour is the clock formatted as "HH", for example "00" at 00:15.
        QCOMPARE(form->scheduler->currentHour(), now.toString("HH"));
        QCOMPARE(form->Label7[2]->text(),
                 "Date " + now.toString("dd/MM/yyyy") + " Time " + now.toString("HH:mm:ss"));
    }

    // Only a new hour code begins a round: the first tick, then each change.
    void roundsBeginAtEachNewHour() {
        // "1011" is due at both 10 and 11.
        scheduled("a", "1011");
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested().size(), 1);

        // At 10:59 the code is still "10", so the tick updates the time label but starts no round
        // and requests nothing.
        Clock::setFixed(mondayAt(10, 59));
        form->scheduler->tick();
        QCOMPARE(form->oldhora->text(), QStringLiteral("10"));
        QCOMPARE(form->Label7[2]->text(), QStringLiteral("Date 08/01/2024 Time 10:59:00"));
        QCOMPARE(form->Label7[1]->text(), QStringLiteral("Waiting for the next hour downloads..."));
        QCOMPARE(requested().size(), 1);

        // At 11:00 the code changes to "11", so a round runs and fetches a again.
        Clock::setFixed(mondayAt(11, 0));
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested(), (QStringList{"/a.htm", "/a.htm"}));
        // After the 11 o'clock round, oldhora still reads "10" while currentHour reads "11".
        QCOMPARE(form->oldhora->text(), QStringLiteral("10"));
        QCOMPARE(form->scheduler->currentHour(), QStringLiteral("11"));
    }

    void firstTickShowsTheNoticeAndTheBar_data() {
        // Only "0" and "0.0" suppress the notice; an absent value, "1" or a non-number shows it.
        QTest::addColumn<QString>("constraint");
        QTest::addColumn<bool>("notice");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("0: not again") << "0" << false;
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("not a number") << "no" << true;
    }
    void firstTickShowsTheNoticeAndTheBar() {
        QFETCH(QString, constraint);
        QFETCH(bool, notice);
        // Clearing the settings drops init's Constraint, and the schedule is created again after
        // the clearing.
        sandbox::clearSettings();
        schedule::create("Bdatos");
        if (!constraint.isNull()) setDebug("Constraint", constraint);
        MainWindow* form = loadForm();
        QVERIFY(!Registry::instance().isLoaded<StartNotice>());
        form->scheduler->tick();
        // The notice counts as shown only when it is both loaded and visible.
        QCOMPARE(Registry::instance().isLoaded<StartNotice>() && win<StartNotice>()->isVisible(), notice);
        QVERIFY(win<DropBar>()->isVisible());
        QVERIFY(form->first_tick_done);
        QVERIFY(!form->isVisible());

        // Later ticks do not show the notice again.
        if (notice) win<StartNotice>()->hide();
        form->scheduler->tick();
        QVERIFY(!Registry::instance().isLoaded<StartNotice>() || !win<StartNotice>()->isVisible());
    }

    // The bar grows while a page comes, unless it is rolled up, and is back
    // at its height when the round ends.
    void dropBarGrowsWhileDownloading_data() {
        QTest::addColumn<bool>("rolledUp");
        QTest::newRow("unrolled") << false;
        QTest::newRow("rolled up") << true;
    }
    void dropBarGrowsWhileDownloading() {
        QFETCH(bool, rolledUp);
        // minimizado "1" rolls the bar up from the load.
        if (rolledUp) setDebug("minimizado", "1");
        scheduled("a", "10");
        scheduled("x", "11");
        scheduled("b", "10");
        MainWindow* form = loadForm();
        DropBar* bar = win<DropBar>();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        // The two entries come from a and b; x is not due. An unrolled bar takes kTransferHeight
        // while a page comes in.
        const qint64 during = rolledUp ? DropBar::kRolledHeight : DropBar::kTransferHeight;
        QCOMPARE(seen_.barHeight, (QList<qint64>{during, during}));
        // After the round an unrolled bar returns to kUnrolledHeight with Label13 at top 240,
        // while a rolled bar stays at kRolledHeight with Label13 at top 0.
        QCOMPARE(bar->geometryTw.height(), rolledUp ? DropBar::kRolledHeight : DropBar::kUnrolledHeight);
        QCOMPARE(bar->label13Tw.top(), rolledUp ? qint64(0) : qint64(240));
    }

    void databaseDeletedWhileRunning() {
        MainWindow* form = loadForm();
        win<DropBar>();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QVERIFY(QFile::remove(work_ + "/Bdatos.mdb"));
        // 10:40 is still the same hour, yet the tick on the deleted file fails with this message.
        Clock::setFixed(mondayAt(10, 40));
        form->scheduler->tick();
        MessageWindow* message = Registry::instance().loaded<MessageWindow>();
        QVERIFY(message);
        QVERIFY(message->isVisible());
        QCOMPARE(message->Label1->text(),
                 QStringLiteral(
                     "There is not internet connection present, please connect and restart KAVO"));
        // After the deferred deletions only the message window is loaded, and the file is not
        // created again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Registry::instance().loadedCount(), 1);
        QVERIFY(!Registry::instance().isLoaded<MainWindow>());
        QVERIFY(!QFile::exists(work_ + "/Bdatos.mdb"));
    }

    // A schedule whose table cannot be read fails the tick the same way.
    void unreadableScheduleFailsTheTick() {
        MainWindow* form = loadForm();
        {
            // The block closes its handle before the tick, after dropping the table.
            auto db = schedule::open();
            db->Execute("DROP TABLE URL_COPY");
        }
        QSignalSpy failed(form, &MainWindow::fatalFailure);
        form->scheduler->tick();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(win<MessageWindow>()->Label1->text(),
                 QStringLiteral(
                     "There is not internet connection present, please connect and restart KAVO"));
    }

    // Another program holding the schedule at a tick: the status line says
    // so, nothing ends, and the next tick runs the hour.
    void busyScheduleIsTriedAgainAtTheNextTick() {
        scheduled("a", "10");
        MainWindow* form = loadForm();
        QSignalSpy failed(form, &MainWindow::fatalFailure);
        {
            // The lock is held only during the first tick and is released at the end of the block.
            ForeignLock lock(work_ + "/Bdatos.mdb");
            QVERIFY(lock.locked());
            form->scheduler->tick();
        }
        // A busy schedule emits no fatalFailure and shows no message window; ticking continues.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(form->Label7[1]->text(),
                 QStringLiteral("The download list is busy, trying again at the next tick"));
        QVERIFY(!Registry::instance().isLoaded<MessageWindow>());
        QVERIFY(form->scheduler->isTicking());
        QCOMPARE(requested(), QStringList{});

        // 10:38 is the same hour code, yet this tick runs the hour that the busy tick left undone.
        Clock::setFixed(mondayAt(10, 38));
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested(), QStringList{"/a.htm"});
        QCOMPARE(items(form->List2), QStringList{"OK"});
    }

    // With CATCH UP ticked, the hours missed since the last round come first.
    void missedHoursComeFirstWithCatchUp() {
        scheduled("missed", "08");
        scheduled("now", "10");
        platform::SaveSetting(schedule::kSettingsApp, "Options", "CatchUp", "1");
        // The last round is recorded as "dd/MM/yyyy HH" at 07, so hours 08 and 09 were missed and
        // the row due at 08 is fetched before the one due at 10.
        QVERIFY(schedule::recordLastRound("08/01/2024 07"));
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(requested(), (QStringList{"/missed.htm", "/now.htm"}));
        QCOMPARE(items(form->List1), (QStringList{page("missed"), page("now")}));
        QCOMPARE(items(form->List2), (QStringList{"OK", "OK"}));
        // The maximum counts both rows; once the round ends, the last round becomes 10 o'clock of
        // the same day.
        QCOMPARE(form->ProgressBar1->maximum(), 2);
        QCOMPARE(schedule::lastRound(), QStringLiteral("08/01/2024 10"));
    }

    // Addresses typed with quotes are data, never part of the statement.
    void quotesInRowsAreData() {
        server_->serve("/q.htm", "quoted");
        // The address carries quotes in its query and the destination an apostrophe; the file is
        // still written under the name "it's.htm".
        addRow(server_->url("/q.htm?name='x'"), "pages\\it's.htm", kMondayOnly, "10");
        MainWindow* form = loadForm();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(items(form->List2), QStringList{"OK"});
        QCOMPARE(sandbox::readBytes(work_ + "/pages/it's.htm"), QByteArray("quoted"));
    }
};

KAVO_TEST_MAIN(TestRounds)
#include "tst_rounds.moc"
