#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "engine/scheduler.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inet.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/foreignlock.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using engine::Scheduler;
using platform::Clock;

namespace {

// Monday 8 January 2024: the hour codes "10" and "11".
const QDateTime kTen(QDate(2024, 1, 8), QTime(10, 37));
const QDateTime kEleven(QDate(2024, 1, 8), QTime(11, 2));

void addRow(const QString& address, const QString& target, const QString& hours) {
    schedule::Row row;
    row.origen = address;
    row.destino = target;
    row.days = {1, 0, 0, 0, 0, 0, 0};
    row.hora = hours;
    schedule::insert(*schedule::open(), row);
}

QByteArray fileBytes(const QString& programPath) {
    QFile file(platform::FileSystem::hostPath(programPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList logLines() {
    QFile file(QStringLiteral("downloads.log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    return lines;
}

void setSetting(const QString& section, const QString& key, const QString& value) {
    platform::SaveSetting(schedule::kSettingsApp, section, key, value);
}

}  // namespace

// The core scheduler on its own, with no window: when rounds begin, that one
// runs at a time, and what it reads and reports.
class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
        schedule::create(QStringLiteral("Bdatos"));
        Clock::setFixed(kTen);
    }
    void cleanup() { Clock::clearFixed(); }

    // Ticks driven by hand at fixed moments: the first begins the round of
    // its hour, later ticks of the same hour do nothing, the next hour's
    // first tick begins the next round. The files, the log and the ticks
    // around the round are what a user would find.
    void wholeRoundsAtEachNewHour() {
        HttpServer server;
        server.serve("/g/page.htm", "<img src=\"a.jpg\">");
        server.serve("/g/a.jpg", "picture", "image/jpeg");
        server.serve("/h/page.htm", "eleven");
        addRow(server.url("/g/page.htm"), "rows\\g\\page.htm", "10");
        addRow(server.url("/h/page.htm"), "rows\\h\\page.htm", "11");
        QVERIFY(QDir().mkpath(platform::FileSystem::hostPath("rows\\g")));
        QVERIFY(QDir().mkpath(platform::FileSystem::hostPath("rows\\h")));
        setSetting(schedule::kDebugSection, schedule::kLogKey, "1");

        Scheduler scheduler;
        QSignalSpy ended(&scheduler, &Scheduler::roundEnded);
        QSignalSpy ticks(&scheduler, &Scheduler::tickBegins);
        scheduler.start();
        QVERIFY(scheduler.isTicking());
        QVERIFY(scheduler.logEnabled());

        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(ticks.first().first().toDateTime(), kTen);
        QVERIFY(scheduler.roundRunning());
        QVERIFY(!scheduler.isTicking());  // no tick while the downloads run
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(!scheduler.roundRunning());
        QVERIFY(scheduler.isTicking());
        QCOMPARE(fileBytes("rows\\g\\page.htm"), QByteArray("<img src=\"a.jpg\">"));
        QCOMPARE(fileBytes("rows\\g\\page.htm1.jpg"), QByteArray("picture"));
        QCOMPARE(fileBytes("rows\\h\\page.htm"), QByteArray("<missing>"));

        QCOMPARE(scheduler.tick(), Scheduler::Tick::SameHour);
        QCOMPARE(scheduler.previousHour(), QStringLiteral("10"));

        Clock::setFixed(kEleven);
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);
        QCOMPARE(scheduler.currentHour(), QStringLiteral("11"));
        QVERIFY(ended.wait(30000));
        QCOMPARE(fileBytes("rows\\h\\page.htm"), QByteArray("eleven"));
        QCOMPARE(withPictureRunsSorted(server.requests()),
                 (QStringList{"/g/page.htm", "/g/a.jpg", "/h/page.htm"}));
        const QStringList log = logLines();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].startsWith("OK    08/01/2024 10:37:00  ") && log[0].endsWith("/g/page.htm"));
        QVERIFY(log[1].startsWith("OK    08/01/2024 11:02:00  ") && log[1].endsWith("/h/page.htm"));
    }

    // A tick while a round runs starts nothing, even at a new hour: no second
    // request, no hour taken. The hour is the next tick's once the round is over.
    void aTickDuringARoundStartsNothing() {
        HttpServer server;
        server.route("/held.htm", HttpRoute("held page").holdUntil(2));
        server.route("/release", HttpRoute("go").holdUntil(2));
        server.serve("/eleven.htm", "eleven");
        addRow(server.url("/held.htm"), "held.htm", "10");
        addRow(server.url("/eleven.htm"), "eleven.htm", "11");

        Scheduler scheduler;
        QSignalSpy ended(&scheduler, &Scheduler::roundEnded);
        QSignalSpy ticks(&scheduler, &Scheduler::tickBegins);
        scheduler.start();
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);
        QTRY_VERIFY(server.requests().contains("/held.htm"));

        Clock::setFixed(kEleven);
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundRunning);
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundRunning);
        QCOMPARE(ticks.count(), 1);  // the view heard of no tick during the round
        QCOMPARE(scheduler.currentHour(), QStringLiteral("10"));
        QCOMPARE(server.requests(), QStringList{"/held.htm"});
        QVERIFY(ended.isEmpty());

        platform::Inet other;  // a second request held with the page lets both go
        other.Execute(server.url("/release"), QStringLiteral("GET"));
        QVERIFY(ended.wait(30000));
        QCOMPARE(fileBytes("held.htm"), QByteArray("held page"));
        QCOMPARE(fileBytes("eleven.htm"), QByteArray("<missing>"));

        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);
        QCOMPARE(scheduler.currentHour(), QStringLiteral("11"));
        QVERIFY(ended.wait(30000));
        QCOMPARE(fileBytes("eleven.htm"), QByteArray("eleven"));
    }

    // Stopping in the middle of a round: the page request is cancelled, the
    // round goes no further and no tick follows.
    void stopEndsTheTicksAndTheRound() {
        HttpServer server;
        server.stall("/stalled.htm");
        server.serve("/next.htm", "next");
        addRow(server.url("/stalled.htm"), "stalled.htm", "10");
        addRow(server.url("/next.htm"), "next.htm", "10");

        Scheduler scheduler;
        QSignalSpy ended(&scheduler, &Scheduler::roundEnded);
        scheduler.start();
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);
        QTRY_VERIFY(server.requests().contains("/stalled.htm"));
        QVERIFY(scheduler.pages()->StillExecuting());
        scheduler.stop();
        QVERIFY(!scheduler.isTicking());
        QVERIFY(!scheduler.roundRunning());
        QVERIFY(!scheduler.pages()->StillExecuting());
        QCoreApplication::processEvents();  // whatever the cancel posted is taken and dropped
        QCOMPARE(server.requests(), QStringList{"/stalled.htm"});
        QVERIFY(ended.isEmpty());
        QCOMPARE(fileBytes("next.htm"), QByteArray("<missing>"));
    }

    // runOnce reads the settings and ticks once, when the event loop runs;
    // no tick follows the round.
    void runOnceTicksOnce() {
        HttpServer server;
        server.serve("/a.htm", "a");
        addRow(server.url("/a.htm"), "a.htm", "10");
        setSetting(schedule::kOptionsSection, schedule::kCatchUpKey, "1");

        Scheduler scheduler;
        QSignalSpy ended(&scheduler, &Scheduler::roundEnded);
        scheduler.runOnce();
        QVERIFY(scheduler.catchUpEnabled());
        QVERIFY(!scheduler.logEnabled());
        QVERIFY(server.requests().isEmpty());  // nothing before the event loop
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(fileBytes("a.htm"), QByteArray("a"));
        QVERIFY(!scheduler.isTicking());
    }

    // A schedule another program holds leaves the hour for the next tick; one
    // that cannot be read fails, and the ticks stop.
    void busyAndBrokenSchedules() {
        Scheduler scheduler;
        QSignalSpy busy(&scheduler, &Scheduler::scheduleBusy);
        QSignalSpy failed(&scheduler, &Scheduler::failed);
        scheduler.start();
        {
            ForeignLock lock(QDir::currentPath() + "/Bdatos.mdb");
            QVERIFY(lock.locked());
            QCOMPARE(scheduler.tick(), Scheduler::Tick::ScheduleBusy);
        }
        QCOMPARE(busy.count(), 1);
        QVERIFY(scheduler.isTicking());
        QCOMPARE(scheduler.currentHour(), QString());
        QCOMPARE(scheduler.tick(), Scheduler::Tick::RoundBegun);  // the hour, at the next tick

        Clock::setFixed(kEleven);
        schedule::open()->Execute(QStringLiteral("DROP TABLE URL_COPY"));
        QCOMPARE(scheduler.tick(), Scheduler::Tick::Failed);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!scheduler.isTicking());
    }
};

KAVO_TEST_CORE_MAIN(TestScheduler)
#include "tst_scheduler.moc"
