#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/sandbox.h"
#include "support/schedulerows.h"

// A reader that goes away (a pager closed early, `kavo --once | head`) or a
// peer that closes its end mid-request must not end the program: both
// programs ignore SIGPIPE from their start, so such a write only fails.

namespace {

const QString kAllHours = QStringLiteral("000102030405060708091011121314151617181920212223");

// The pipe's write end the child gets as one of its streams; the read end is
// closed before the child starts, so its first write there breaks the pipe.
int brokenEnd = -1;
int brokenStream = STDOUT_FILENO;

// In the child: the broken pipe in place of the stream, and SIGPIPE as a
// shell would leave it, whatever this test process does with it.
void takeTheBrokenPipe() {
    ::dup2(brokenEnd, brokenStream);
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
}

}  // namespace

class TestBrokenPipe : public QObject {
    Q_OBJECT
private slots:
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
    }

    void brokenPipeEndsNothing_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("stream");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("kavo --help, stdout gone")
            << "kavo" << QStringList{"--help"} << STDOUT_FILENO << 0;
        QTest::newRow("kavo --version, stdout gone")
            << "kavo" << QStringList{"--version"} << STDOUT_FILENO << 0;
        QTest::newRow("kavo-windows --help, stdout gone")
            << "kavo-windows" << QStringList{"--help"} << STDOUT_FILENO << 0;
        // A failed download is a line on stderr; the exit status still says how the round went.
        QTest::newRow("kavo --once with a failed download, stderr gone")
            << "kavo" << QStringList{"--once"} << STDERR_FILENO << 1;
    }
    void brokenPipeEndsNothing() {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, stream);
        QFETCH(int, exitCode);
        schedule::insert(*schedule::create(QStringLiteral("Bdatos")),
                         schedulerows::make("http://invalid/x.htm", "x.htm", "1111111", kAllHours));

        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);
        brokenEnd = ends[1];
        brokenStream = stream;
        auto closeIt = qScopeGuard([&] { ::close(ends[1]); });

        QProcess kavo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        kavo.setProcessEnvironment(env);
        kavo.setChildProcessModifier(takeTheBrokenPipe);
        kavo.start(QFileInfo(QStringLiteral(KAVO_BINARY)).dir().filePath(program), arguments);
        QVERIFY(kavo.waitForFinished(120000));
        QCOMPARE(kavo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kavo.exitCode(), exitCode);
    }
};

KAVO_TEST_MAIN(TestBrokenPipe)
#include "tst_brokenpipe.moc"
