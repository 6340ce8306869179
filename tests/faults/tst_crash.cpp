#include <QtTest>

#include "faults/kavoprocess.h"
#include "support/httpserver.h"

// The program killed (SIGKILL: no clean-up of its own) in the middle of its
// work, then started again: the schedule opens with every row, the previous
// target is intact, a temporary file of the killed run is never taken for a
// target, and the next round completes.

namespace {

QByteArray galleryPage(int pictures) {
    QByteArray page = "<html><body>\r\n";
    for (int i = 1; i <= pictures; ++i)
        page += "<img src=\"p" + QByteArray::number(i) + ".jpg\">\r\n";
    return page + "</body></html>\r\n";
}

QByteArray picture(int i) { return "\xff\xd8 picture " + QByteArray::number(i) + "\xff\xd9"; }

QString integrity(const QString& work) {
    auto db = platform::Database::OpenDatabase(work + "/Bdatos.mdb");
    return db->OpenRecordset("PRAGMA integrity_check").text("integrity_check");
}

void killNow(QProcess& kavo) {
    kavo.kill();  // SIGKILL
    QVERIFY(kavo.waitForFinished(10000));
    QCOMPARE(kavo.exitStatus(), QProcess::CrashExit);
}

}  // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    // Killed while the page arrives, or while it is being written beside the
    // target; a temporary file of an even earlier killed run lies there too.
    void killedDuringALargeTransfer_data() {
        QTest::addColumn<bool>("whileWriting");
        QTest::newRow("while the page arrives") << false;
        QTest::newRow("while the target is written") << true;
    }
    void killedDuringALargeTransfer() {
        QFETCH(bool, whileWriting);
        const QByteArray page = faults::bigPage(64 << 20);
        const QByteArray old = "the previous copy, complete\r\n";
        const QByteArray staleBytes = "half of a page from a run killed long ago";
        HttpServer server;
        // Slow while the page arrives: a few seconds for the whole.
        server.route("/big.htm",
                     whileWriting ? HttpRoute(page) : HttpRoute(page).inPieces(65536, 10));
        server.serve("/small.htm", "<html>small</html>\r\n");

        const QString work = faults::freshSchedule();
        const QString drive = whileWriting ? "C:\\writing\\" : "C:\\arriving\\";
        faults::insertRows(work, {{server.url("/big.htm"), drive + "big.htm"},
                                  {server.url("/small.htm"), drive + "small.htm"}});
        const QStringList rows = faults::storedRows(work);
        const QString folder = platform::FileSystem::hostPath(drive);
        QVERIFY(QDir().mkpath(folder));
        sandbox::writeBytes(folder + "/big.htm", old);
        sandbox::writeBytes(folder + "/big.htm.kavopart-Stale1", staleBytes);

        QProcess kavo;
        faults::start(kavo, work);
        // The page is written to a file beside the target, which may have no
        // name until it is complete; the program opens it on the first bytes
        // of the body.
        const qint64 pid = kavo.processId();
        const auto writing = [&] {
            for (const QString& file : faults::openFilesIn(pid, folder))
                if (file.endsWith(" (deleted)") || file.contains(".kavopart-")) return true;
            return false;
        };
        if (whileWriting) {
            QVERIFY2(faults::waitFor(writing, 60000), "the target was never being written");
        } else {
            // The body has begun to come and the server is still sending the
            // rest of it: the kill falls in the middle of the page's arrival.
            const auto arriving = [&] { return writing() && server.inFlight() == 1; };
            QVERIFY2(faults::waitFor(arriving, 60000), "the page was never seen arriving");
            QCOMPARE(server.requests(), QStringList{"/big.htm"});
        }
        killNow(kavo);

        // Nothing of the killed run passes for the target, and the schedule is whole.
        QCOMPARE(sandbox::readBytes(folder + "/big.htm"), old);
        QVERIFY(!QFileInfo::exists(folder + "/small.htm"));
        QCOMPARE(faults::storedRows(work), rows);
        QCOMPARE(integrity(work), "ok");

        server.serve("/big.htm", page);
        const faults::Run next = faults::runOnce(work);
        QVERIFY2(next.finished && !next.crashed, next.output.constData());
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(sandbox::readBytes(folder + "/big.htm"), page);
        QCOMPARE(sandbox::readBytes(folder + "/small.htm"), "<html>small</html>\r\n");
        QCOMPARE(faults::partFiles(folder), QStringList());
        QCOMPARE(sandbox::entriesOf(folder), (QStringList{"big.htm", "small.htm"}));
        QCOMPARE(faults::storedRows(work), rows);
    }

    // Killed while it fetches the pictures of a page, one slow picture after another.
    void killedDuringThePictureScan() {
        constexpr int kPictures = 120;
        HttpServer server;
        server.serve("/gallery/page.htm", galleryPage(kPictures));
        for (int i = 1; i <= kPictures; ++i)
            server.route(QStringLiteral("/gallery/p%1.jpg").arg(i),
                         HttpRoute(picture(i)).withContentType("image/jpeg").inPieces(8, 10));

        const QString work = faults::freshSchedule();
        faults::insertRows(work, {{server.url("/gallery/page.htm"), "C:\\scan\\page.htm"}});
        const QStringList rows = faults::storedRows(work);
        const QString folder = platform::FileSystem::hostPath("C:\\scan");
        QVERIFY(QDir().mkpath(folder));  // made when the download was saved

        QProcess kavo;
        faults::start(kavo, work);
        QVERIFY(faults::waitFor([&] { return server.requests().size() > 10; }, 60000));
        killNow(kavo);
        const int fetched = int(server.requests().size()) - 1;
        QVERIFY(fetched < kPictures);

        // The page is whole and each picture written is whole.
        QCOMPARE(sandbox::readBytes(folder + "/page.htm"), galleryPage(kPictures));
        for (int i = 1; i <= kPictures; ++i) {
            const QString name = QStringLiteral("%1/page.htm%2.jpg").arg(folder).arg(i);
            if (QFileInfo::exists(name)) QCOMPARE(sandbox::readBytes(name), picture(i));
        }
        QCOMPARE(faults::storedRows(work), rows);
        QCOMPARE(integrity(work), "ok");

        for (int i = 1; i <= kPictures; ++i)
            server.serve(QStringLiteral("/gallery/p%1.jpg").arg(i), picture(i), "image/jpeg");
        const faults::Run next = faults::runOnce(work);
        QVERIFY2(next.finished && !next.crashed, next.output.constData());
        QCOMPARE(next.exitCode, 0);
        QStringList expected{"page.htm"};
        for (int i = 1; i <= kPictures; ++i) {
            expected << QStringLiteral("page.htm%1.jpg").arg(i);
            QCOMPARE(sandbox::readBytes(QStringLiteral("%1/page.htm%2.jpg").arg(folder).arg(i)),
                     picture(i));
        }
        expected.sort();
        QCOMPARE(sandbox::entriesOf(folder), expected);
    }

    // Killed at any moment of its start-up, again and again: the next start
    // still finds or makes its schedule and runs its round.
    void killedDuringStartUp() {
        HttpServer server;
        server.serve("/p.htm", "<html>p</html>\r\n");
        const QString work = sandbox::freshWorkDir();
        sandbox::clearSettings();
        faults::logOn();
        for (int delayMs : {0, 5, 20, 50, 100, 200, 400}) {
            QProcess kavo;
            faults::start(kavo, work);
            QVERIFY(kavo.waitForStarted());
            QTest::qWait(delayMs);
            kavo.kill();  // unless it has ended already
            kavo.waitForFinished(10000);
            QCOMPARE(kavo.state(), QProcess::NotRunning);
        }
        const faults::Run run = faults::runOnce(work);
        QVERIFY2(run.finished && !run.crashed && run.exitCode == 0, run.output.constData());
        QVERIFY(!schedule::needsCreation());
        faults::insertRows(work, {{server.url("/p.htm"), "C:\\startup\\p.htm"}});
        QVERIFY(QDir().mkpath(platform::FileSystem::hostPath("C:\\startup")));
        const faults::Run round = faults::runOnce(work);
        QCOMPARE(round.exitCode, 0);
        QCOMPARE(sandbox::readBytes(platform::FileSystem::hostPath("C:\\startup\\p.htm")),
                 "<html>p</html>\r\n");
    }
};

KAVO_TEST_CORE_MAIN(TestCrash)
#include "tst_crash.moc"
