#include <QProcess>
#include <QtTest>

#include "platform/folderlock.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

// What a start settles before anything runs: its command line, and whether
// there is a display for the windows. Real processes of the built program in
// a session without a display (a terminal over ssh, a server): no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM.

namespace {

const QString kBuilt = QStringLiteral(KAVO_BINARY);

const QByteArray kNoDisplay =
    "kavo: no display here (DISPLAY and WAYLAND_DISPLAY are unset): the windows need a desktop "
    "session; kavo --once runs without them\n";

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

struct Ended {
    bool finished = false;  // false: still running after a minute, then killed
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Ended runKavo(const QStringList& arguments, const QString& folder) {
    QProcess kavo;
    kavo.setProcessEnvironment(withoutDisplay());
    kavo.setWorkingDirectory(folder);
    kavo.start(kBuilt, arguments);
    Ended ended;
    ended.finished = kavo.waitForFinished(60000);
    if (!ended.finished) {
        kavo.kill();
        kavo.waitForFinished();
    }
    ended.crashed = kavo.exitStatus() == QProcess::CrashExit;
    ended.exitCode = kavo.exitCode();
    ended.out = kavo.readAllStandardOutput();
    ended.err = kavo.readAllStandardError();
    return ended;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // An option kavo does not know ends the start with Qt's line, whatever
    // else was asked for, before any window, round or file.
    void unknownOptionRefusedBeforeAnythingStarts_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("refused");
        const QByteArray hint = "Try 'kavo --help' for more information.\n";
        const QByteArray bogus = "kavo: Unknown option 'bogus'.\n" + hint;
        QTest::newRow("a start with windows") << QStringList{"--bogus"} << bogus;
        QTest::newRow("one dash") << QStringList{"-bogus"} << bogus;
        QTest::newRow("with --data-folder") << QStringList{"--data-folder", "--bogus"} << bogus;
        QTest::newRow("with a platform")
            << QStringList{"-platform", "offscreen", "--bogus"} << bogus;
        QTest::newRow("with --once") << QStringList{"--once", "--bogus"} << bogus;
        QTest::newRow("a value for an option without one")
            << QStringList{"--once=yes"} << "kavo: Unexpected value after '--once'.\n" + hint;
    }
    void unknownOptionRefusedBeforeAnythingStarts() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, refused);
        const QString work = sandbox::freshWorkDir();
        const Ended ended = runKavo(arguments, work);
        QVERIFY(ended.finished);
        QVERIFY(!ended.crashed);
        QCOMPARE(ended.exitCode, 1);
        QCOMPARE(ended.err, refused);
        QCOMPARE(ended.out, QByteArray());
        QCOMPARE(sandbox::entriesOf(work), QStringList());  // no schedule, no log
    }

    // Qt's own options are Qt's: kavo passes them by, and the options of its
    // own still work beside them, with one dash or two.
    void qtOptionsPassBy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-platform") << QStringList{"-platform", "offscreen", "--version"};
        QTest::newRow("--platform") << QStringList{"--platform", "offscreen", "--version"};
        QTest::newRow("-session, as a session restores it")
            << QStringList{"-session", "10d2c3a4b5000123_1700000000", "--version"};
        QTest::newRow("-style=") << QStringList{"-style=fusion", "--version"};
        QTest::newRow("-display") << QStringList{"-display", ":7", "--version"};
        QTest::newRow("-reverse") << QStringList{"--version", "-reverse"};
        QTest::newRow("-v alone") << QStringList{"-v"};
    }
    void qtOptionsPassBy() {
        QFETCH(QStringList, arguments);
        const QString work = sandbox::freshWorkDir();
        const Ended version = runKavo({QStringLiteral("--version")}, work);
        QCOMPARE(version.exitCode, 0);
        QVERIFY2(version.out.startsWith("kavo "), version.out.constData());

        const Ended ended = runKavo(arguments, work);
        QVERIFY(ended.finished);
        QCOMPARE(ended.exitCode, 0);
        QCOMPARE(ended.err, QByteArray());
        QCOMPARE(ended.out, version.out);
    }

    // Without a display a start with windows says so in one line and ends;
    // Qt never gets to abort.
    void noDisplayRefusedWithOneLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no option") << QStringList();
        QTest::newRow("--data-folder") << QStringList{"--data-folder"};
        QTest::newRow("a style but no platform") << QStringList{"-style", "fusion"};
    }
    void noDisplayRefusedWithOneLine() {
        QFETCH(QStringList, arguments);
        const QString work = sandbox::freshWorkDir();
        const Ended ended = runKavo(arguments, work);
        QVERIFY(ended.finished);
        QVERIFY(!ended.crashed);
        QCOMPARE(ended.exitCode, 1);
        QCOMPARE(ended.err, kNoDisplay);
        QCOMPARE(ended.out, QByteArray());
        QCOMPARE(sandbox::entriesOf(work), QStringList());
    }

    // A platform asked for (as scripts/run does where there is no display, or
    // with Qt's -platform) is a display: the windows start and KAVO holds its
    // folder.
    void headlessWhenAskedFor_data() {
        QTest::addColumn<QString>("platformVariable");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("QT_QPA_PLATFORM=offscreen") << "offscreen" << QStringList();
        QTest::newRow("-platform offscreen") << QString() << QStringList{"-platform", "offscreen"};
        QTest::newRow("--platform and a style")
            << QString() << QStringList{"--platform", "offscreen", "-style", "fusion"};
    }
    void headlessWhenAskedFor() {
        QFETCH(QString, platformVariable);
        QFETCH(QStringList, arguments);
        const QString work = sandbox::freshWorkDir();
        QProcessEnvironment env = withoutDisplay();
        if (!platformVariable.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platformVariable);
        QProcess kavo;
        kavo.setProcessEnvironment(env);
        kavo.setWorkingDirectory(work);
        kavo.start(kBuilt, arguments);
        QVERIFY(kavo.waitForStarted());
        auto end = qScopeGuard([&] {
            kavo.kill();
            kavo.waitForFinished();
        });
        const QString socket = platform::FolderLock(work).socketFile();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || kavo.state() != QProcess::Running,
                                 60000);
        QVERIFY2(kavo.state() == QProcess::Running, kavo.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(socket));
    }
};

KAVO_TEST_CORE_MAIN(TestCommandLine)
#include "tst_commandline.moc"
