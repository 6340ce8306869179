#include <QCryptographicHash>
#include <QDirIterator>
#include <QtTest>

#include "faults/kavoprocess.h"
#include "platform/folderlock.h"
#include "support/httpserver.h"

// One KAVO per working folder, with real processes of the built program: a
// second start hands over to the first, a --once beside a holder is refused
// without touching anything, and a lock left by a killed KAVO is taken over.

namespace {

const QByteArray kPage = "<html><body>a page without pictures</body></html>\r\n";

enum class Kind { Windowed, Once };

// Started in a folder, stdout and stderr apart; a request may stay silent for
// two minutes, so a stalled round keeps a --once holder busy.
void launch(QProcess& kavo, const QString& folder, Kind kind) {
    QProcessEnvironment env = faults::environment(folder);
    env.insert(QStringLiteral("KAVO_TIMEOUT_SECONDS"), QStringLiteral("120"));
    kavo.setProgram(QStringLiteral(KAVO_BINARY));
    kavo.setArguments(kind == Kind::Once ? QStringList{QStringLiteral("--once")} : QStringList{});
    kavo.setWorkingDirectory(folder);
    kavo.setProcessEnvironment(env);
    kavo.start();
    kavo.waitForStarted();
}

struct Ended {
    bool finished = false;
    int exitCode = -1;
    QByteArray err;
};

Ended run(const QString& folder, Kind kind) {
    QProcess kavo;
    launch(kavo, folder, kind);
    Ended ended;
    ended.finished = kavo.waitForFinished(60000) && kavo.exitStatus() == QProcess::NormalExit;
    if (kavo.state() != QProcess::NotRunning) {
        kavo.kill();
        kavo.waitForFinished();
    }
    ended.exitCode = kavo.exitCode();
    ended.err = kavo.readAllStandardError();
    return ended;
}

// A KAVO that holds the folder and answers other starts.
void startHolder(QProcess& holder, const QString& folder, Kind kind) {
    launch(holder, folder, kind);
    const QString socket = platform::FolderLock(folder).socketFile();
    QVERIFY2(faults::waitFor([&] { return QFileInfo::exists(socket); }, 60000),
             "the first KAVO never listened");
}

void end(QProcess& kavo) {
    kavo.kill();
    kavo.waitForFinished();
}

// Everything a run could change: the working folder's files with their bytes
// and times, and the settings.
QStringList snapshot(const QString& folder) {
    QStringList state;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        state << QStringLiteral("%1 %2 %3 %4")
                     .arg(info.filePath())
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch())
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(sandbox::readBytes(info.filePath()),
                                                  QCryptographicHash::Md5)
                             .toHex()));
    }
    state.sort();
    state << QString::fromUtf8(sandbox::readBytes(sandbox::settingsFile()));
    return state;
}

// A fresh folder whose one row is due now at that address.
QString folderWithRow(const QString& address) {
    const QString work = faults::freshSchedule();
    faults::insertRows(work, {{address, QStringLiteral("page.htm")}});
    return work;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestInstance : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HttpServer> server_;

private slots:
    void init() {
        server_ = std::make_unique<HttpServer>();
        server_->stall(QStringLiteral("/page.htm"));
    }
    void cleanup() { server_.reset(); }

    void secondStartHandsOver() {
        const QString work = folderWithRow(server_->url(QStringLiteral("/page.htm")));
        QProcess first;
        startHolder(first, work, Kind::Windowed);

        const Ended second = run(work, Kind::Windowed);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.err, "kavo: KAVO already runs in " + work.toUtf8() +
                                 ": its drop bar and main window are shown\n");
        QCOMPARE(first.state(), QProcess::Running);
        end(first);
    }

    void onceBesideAHolder_data() {
        QTest::addColumn<Kind>("holder");
        QTest::addColumn<bool>("throughALink");  // the --once starts in a link to the folder
        QTest::newRow("windowed holder") << Kind::Windowed << false;
        QTest::newRow("--once holder in its round") << Kind::Once << false;
        QTest::newRow("same folder through a symbolic link") << Kind::Windowed << true;
    }
    void onceBesideAHolder() {
        QFETCH(Kind, holder);
        QFETCH(bool, throughALink);
        const QString work = folderWithRow(server_->url(QStringLiteral("/page.htm")));
        QProcess first;
        startHolder(first, work, holder);
        // The holder's round has begun and waits: nothing changes here any more.
        QVERIFY(faults::waitFor([&] { return !server_->requests().isEmpty(); }, 60000));
        QString start = work;
        if (throughALink) {
            start = work + QStringLiteral("-link");
            QVERIFY(QFile::link(work, start));
        }
        const QStringList before = snapshot(work);

        const Ended second = run(start, Kind::Once);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 3);
        QCOMPARE(second.err, "kavo: another KAVO holds " + work.toUtf8() + "; nothing done\n");
        QCOMPARE(snapshot(work), before);
        QCOMPARE(first.state(), QProcess::Running);
        end(first);
    }

    void aSecondFolderRunsBesideTheFirst() {
        const QString work = folderWithRow(server_->url(QStringLiteral("/page.htm")));
        QProcess first;
        startHolder(first, work, Kind::Windowed);
        server_->serve(QStringLiteral("/other.htm"), kPage);
        const QString other = folderWithRow(server_->url(QStringLiteral("/other.htm")));

        const Ended second = run(other, Kind::Once);
        QVERIFY(second.finished);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(sandbox::readBytes(other + QStringLiteral("/page.htm")), kPage);
        end(first);
    }

    // SIGKILL leaves the lock file and the socket behind; the next start takes
    // them over and runs its round.
    void lockOfAKilledKavoIsTakenOver_data() {
        QTest::addColumn<Kind>("holder");
        QTest::newRow("windowed KAVO killed") << Kind::Windowed;
        QTest::newRow("--once killed in its round") << Kind::Once;
    }
    void lockOfAKilledKavoIsTakenOver() {
        QFETCH(Kind, holder);
        const QString work = folderWithRow(server_->url(QStringLiteral("/page.htm")));
        QProcess first;
        startHolder(first, work, holder);
        end(first);
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(platform::FolderLock(work).lockFile()));

        server_->serve(QStringLiteral("/page.htm"), kPage);
        const Ended next = run(work, Kind::Once);
        QVERIFY(next.finished);
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(sandbox::readBytes(work + QStringLiteral("/page.htm")), kPage);
        QCOMPARE(faults::logOutcomes(work).size(), 1);
        QCOMPARE(faults::logOutcomes(work).first().result, QStringLiteral("OK"));
        QVERIFY(!QFileInfo::exists(platform::FolderLock(work).lockFile()));
    }

    // A start with windows while a --once round holds the folder says so,
    // waits, and holds the folder itself once the round has gone.
    void windowedStartWaitsForARound() {
        const QString work = folderWithRow(server_->url(QStringLiteral("/page.htm")));
        QProcess round;
        startHolder(round, work, Kind::Once);
        QProcess windowed;
        windowed.setReadChannel(QProcess::StandardError);
        launch(windowed, work, Kind::Windowed);
        QVERIFY(windowed.waitForReadyRead(60000));
        QCOMPARE(windowed.readAllStandardError(),
                 "kavo: a round runs in " + work.toUtf8() + "; KAVO starts when it ends\n");
        QCOMPARE(windowed.state(), QProcess::Running);

        end(round);
        const QString lock = platform::FolderLock(work).lockFile();
        QVERIFY(faults::waitFor(
            [&] {
                return faults::openFilesIn(windowed.processId(), QFileInfo(lock).path())
                    .contains(lock);
            },
            60000));
        QCOMPARE(run(work, Kind::Once).exitCode, 3);
        QCOMPARE(windowed.state(), QProcess::Running);
        end(windowed);
    }
};

KAVO_TEST_MAIN(TestInstance)
#include "tst_instance.moc"
