#include <QSignalSpy>
#include <QtTest>

#include "engine/round.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "platform/inet.h"
#include "schedule/schedule.h"
#include "scheduler/rules/datedname.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using engine::RowEnd;
using platform::Clock;

namespace {

// Monday 8 January 2024, 10:37: the hour code is "10".
const QDateTime kMondayTen(QDate(2024, 1, 8), QTime(10, 37));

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

QByteArray fileBytes(const QString& programPath) {
    QFile file(platform::FileSystem::hostPath(programPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& programPath, const QByteArray& bytes) {
    const QString path = platform::FileSystem::hostPath(programPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
        steps << (how == RowEnd::Ok ? "ok" : how == RowEnd::Failed ? "failed" : "passed");
    }
    void roundFinished(bool allOk) override { steps << (allOk ? "all ok" : "not all ok"); }
};

}  // namespace

// A whole round of the engine alone, without any window, against a loopback
// server: the files it leaves, the log it writes, the steps it reports.
class TestRound : public QObject {
    Q_OBJECT
private slots:
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
        Clock::setFixed(kMondayTen);
    }
    void cleanup() { Clock::clearFixed(); }

    void aRoundOfPagesPicturesACopyAndAFailure() {
        HttpServer server;
        const QByteArray gallery = "<html>\r\n<img src=\"a.jpg\"> <img src='pics/b.jpg'>\r\n"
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
        db.reset();
        QDir().mkpath(platform::FileSystem::hostPath("rows\\g"));  // folders are made at the save
        writeFile("rows\\kept\\page.htm", "the earlier copy");
        writeFile("rows\\gone\\page.htm", "the earlier gone page");

        platform::Inet pages, pictures;
        engine::Round round(&pages, &pictures);
        round.log_enabled = 1;
        Recorder recorder;
        round.setView(&recorder);
        connect(&pages, &platform::Inet::StateChanged, &round,
                [&round](int state) { round.Inet1_StateChanged(state); });
        QSignalSpy ended(&round, &engine::Round::roundEnded);

        QVERIFY(round.tick(Clock::now()));
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.first().first().toBool(), false);
        QVERIFY(!round.tick(Clock::now()));  // the same hour again: no second round

        QCOMPARE(fileBytes("rows\\g\\page.htm"), gallery);
        QCOMPARE(fileBytes("rows\\g\\page.htm1.jpg"), QByteArray("picture a"));
        QCOMPARE(fileBytes("rows\\g\\page.htm2.jpg"), QByteArray(70000, 'b'));
        QVERIFY(!QFileInfo::exists(platform::FileSystem::hostPath("rows\\g\\page.htm3.jpg")));
        QVERIFY(!QFileInfo::exists(platform::FileSystem::hostPath("rows\\later")));
        QCOMPARE(fileBytes("rows\\kept\\page.htm"), QByteArray("the earlier copy"));
        const QString dated =
            scheduler::datedName("rows\\kept\\page.htm", Clock::shortDate(), QStringLiteral("10"));
        QVERIFY(dated != "rows\\kept\\page.htm");
        QCOMPARE(fileBytes(dated), QByteArray("the new copy"));
        QCOMPARE(fileBytes("rows\\gone\\page.htm"), QByteArray("the earlier gone page"));
        QCOMPARE(QDir(platform::FileSystem::hostPath("rows\\gone")).entryList(QDir::Files),
                 QStringList{"page.htm"});

        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 3);
        const QStringList outcomes{"OK    ", "OK    ", "ERROR "};
        const QStringList addresses{"/g/page.htm", "/kept/page.htm", "/gone/page.htm"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(lines[i].startsWith(outcomes[i] + "08/01/2024 10:37:00"), qPrintable(lines[i]));
            QVERIFY2(lines[i].endsWith("  " + server.url(addresses[i])), qPrintable(lines[i]));
        }
        QCOMPARE(recorder.steps,
                 (QStringList{"start 1 g/page.htm", "picture 1 9", "picture 2 70000", "ok",
                              "passed", "start 2 kept/page.htm", "ok", "start 3 gone/page.htm",
                              "failed", "not all ok"}));
        QCOMPARE(server.requests(), (QStringList{"/g/page.htm", "/g/a.jpg", "/g/pics/b.jpg",
                                                 "/kept/page.htm", "/gone/page.htm"}));
    }

    void nothingDueEndsTheRoundAtOnce() {
        auto db = schedule::create(QStringLiteral("Bdatos"));
        schedule::insert(*db, row("http://127.0.0.1:9/x.htm", "x.htm", "23"));
        db.reset();
        platform::Inet pages, pictures;
        engine::Round round(&pages, &pictures);
        QSignalSpy ended(&round, &engine::Round::roundEnded);
        QVERIFY(round.tick(Clock::now()));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(!QFileInfo::exists(QStringLiteral("downloads.log")));
    }
};

KAVO_TEST_CORE_MAIN(TestRound)
#include "tst_round.moc"
