/*
 * Runs the built kavo as real child processes with every display variable removed, and checks what
 * each command line leaves behind. It covers the autostart entry under the sandbox's config home,
 * the refusal of a bad --autostart value, the --help and --version output, and where the schedule
 * file lands. runKavo handles every one-shot run and reports a hang or crash as exit code -1, so
 * any comparison with 0 or 1 then fails. init deletes the autostart entry before every test, so
 * each test sees only what its own runs wrote. The windowed start is checked through /proc, which
 * Linux provides.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include "support/hostfiles.h"
#include "support/sandbox.h"

// Starting from the menu or at login: `kavo --autostart on|off` writes and
// removes a valid autostart entry, and --data-folder moves the schedule and
// the log into $XDG_DATA_HOME/kavo. Real processes of the built program,
// without any display: neither needs one.

namespace {

// Path of the built program, fixed at compile time; the rows that need it in another folder copy
// it there with programIn.
const QString kBuilt = QStringLiteral(KAVO_BINARY);

// Result of one finished run; exitCode stays -1 and both outputs stay empty when the process timed
// out or did not exit normally.
struct Ended {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// With the platform choice and both display variables gone, a command that tried to open a window
// could not reach a display.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

Ended runKavo(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& env = withoutDisplay()) {
    QProcess kavo;
    kavo.setProcessEnvironment(env);
    kavo.start(program, arguments);
    Ended ended;
    // Waits up to 60 seconds; on a hang or crash the process is killed and reaped before
    // returning, so no child outlives the test, and the result keeps exitCode -1.
    if (!kavo.waitForFinished(60000) || kavo.exitStatus() != QProcess::NormalExit) {
        kavo.kill();
        kavo.waitForFinished();
        return ended;
    }
    // Both outputs are read only after the exit, when everything the process printed is buffered.
    ended.exitCode = kavo.exitCode();
    ended.out = kavo.readAllStandardOutput();
    ended.err = kavo.readAllStandardError();
    return ended;
}

// The entry kavo writes, under the sandbox's config home.
QString autostartFile() {
    return sandbox::configHome() + QStringLiteral("/autostart/org.example.Kavo.desktop");
}

// The keys of the [Desktop Entry] group, values as written.
QMap<QString, QString> entryKeys(const QString& file) {
    QMap<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& raw : sandbox::readBytes(file).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Every group header switches inEntry, so keys count only between "[Desktop Entry]" and
        // the next header, and lines before any header are skipped.
        if (line.startsWith(QLatin1Char('['))) inEntry = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines with no '=' and lines that start with one; values keep their
        // escapes as written, and a repeated key keeps its last value.
        if (inEntry && equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// The built program copied into a folder of that name.
QString programIn(const QString& folderName) {
    // The folder lives under the sandbox root, and the copy is made only when the program is not
    // there yet, so later rows and runs reuse it.
    const QString folder = sandbox::root() + QLatin1Char('/') + folderName;
    const QString program = folder + QStringLiteral("/kavo");
    if (!QFileInfo::exists(program)) {
        QDir().mkpath(folder);
        QFile::copy(kBuilt, program);
    }
    return program;
}

}  // namespace

class TestStartAtLogin : public QObject {
    Q_OBJECT
private slots:
    // Without this, an entry left by an earlier test would satisfy the existence checks.
    void init() { QFile::remove(autostartFile()); }

    // The Exec key quotes and escapes the program's path as desktop entries
    // require, wherever the program lives.
    void autostartEntryWrittenAndRemoved_data() {
        QTest::addColumn<QString>("folderName");  // empty: the built program where it is
        QTest::addColumn<QString>("exec");
        const QString root = sandbox::root();
        // The built path needs no quoting here, so Exec holds it bare, followed by the option.
        QTest::newRow("built program") << QString() << kBuilt + QStringLiteral(" --data-folder");
        QTest::newRow("folder with a space")
            << QStringLiteral("my programs")
            << QStringLiteral("\"%1/my programs/kavo\" --data-folder").arg(root);
        // Inside the quotes the desktop entry format escapes $ with a backslash, and the
        // string-value escaping doubles that backslash, giving \\$ (four backslashes in the C++
        // source); % is doubled so it is not read as a field code.
        QTest::newRow("folder with a dollar and a percent")
            << QStringLiteral("cost$5 100%")
            << QStringLiteral("\"") + root +
                   QStringLiteral("/cost\\\\$5 100%%/kavo\" --data-folder");
    }
    void autostartEntryWrittenAndRemoved() {
        QFETCH(QString, folderName);
        QFETCH(QString, exec);
        // An empty folderName means the built program in place.
        const QString program = folderName.isEmpty() ? kBuilt : programIn(folderName);
        const QString work = sandbox::freshWorkDir();

        const Ended on = runKavo(program, {QStringLiteral("--autostart"), QStringLiteral("on")});
        QCOMPARE(on.exitCode, 0);
        QCOMPARE(on.err, QByteArray());
        const QMap<QString, QString> keys = entryKeys(autostartFile());
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("KAVO"));
        QCOMPARE(keys.value(QStringLiteral("Exec")), exec);
        // TryExec holds the program's path plain, with no quoting or escaping.
        QCOMPARE(keys.value(QStringLiteral("TryExec")), program);
        QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("org.example.Kavo"));
        QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        QCOMPARE(keys.value(QStringLiteral("X-GNOME-Autostart-enabled")), QStringLiteral("true"));
        // Hidden may be absent; a missing key reads as false here.
        QCOMPARE(keys.value(QStringLiteral("Hidden"), QStringLiteral("false")),
                 QStringLiteral("false"));
        // The validator is optional: where desktop-file-validate is not installed this check is
        // skipped, and where it is installed, any warning it prints fails the test.
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            const Ended check = runKavo(validator, {autostartFile()});
            QCOMPARE(check.exitCode, 0);
            QCOMPARE(check.out + check.err, QByteArray());
        }
        // Turning autostart on must create neither the schedule nor the log in the working folder.
        QCOMPARE(sandbox::entriesOf(work), QStringList());  // no schedule, no log

        // The second off must still exit 0 when there is no entry left.
        for (int i = 0; i < 2; ++i) {  // the second finds nothing to remove
            const Ended off =
                runKavo(program, {QStringLiteral("--autostart"), QStringLiteral("off")});
            QCOMPARE(off.exitCode, 0);
            QVERIFY(!QFileInfo::exists(autostartFile()));
        }
    }

    // A start with windows becomes the windowed program beside kavo, in the
    // same process, and tells it where kavo is for the start at login.
    void windowedStartBecomesTheWindowedProgram() {
        const QString work = sandbox::freshWorkDir();
        QProcessEnvironment env = withoutDisplay();
        // Only this run gets the offscreen platform, so it can open its windows with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess kavo;
        kavo.setProcessEnvironment(env);
        kavo.setWorkingDirectory(work);
        // No arguments: the start that opens windows.
        kavo.start(kBuilt, {});
        QVERIFY(kavo.waitForStarted());
        // Kills and reaps the process on every way out of the test, including a failed check that
        // returns early.
        auto end = qScopeGuard([&] {
            kavo.kill();
            kavo.waitForFinished();
        });
        // The exe link under /proc points at the image the process now runs, so a change to
        // kavo-windows under the same process id shows the program was replaced in place.
        const QString proc = QStringLiteral("/proc/%1/").arg(kavo.processId());
        const QString windowed = QFileInfo(kBuilt).path() + QStringLiteral("/kavo-windows");
        // Polled for up to 30 seconds, since the switch happens some time after the start.
        QTRY_COMPARE_WITH_TIMEOUT(QFile::symLinkTarget(proc + QStringLiteral("exe")), windowed,
                                  30000);
        // environ holds the process's environment as NUL-separated NAME=value entries; the path is
        // compared as file-name bytes.
        const QList<QByteArray> environment = sandbox::readBytes(proc + "environ").split('\0');
        QVERIFY(environment.contains("KAVO_PROGRAM=" + QFile::encodeName(kBuilt)));
        // The windowed program must still be running after the switch.
        QCOMPARE(kavo.state(), QProcess::Running);
    }

    void autostartTakesOnlyOnOrOff() {
        const Ended wrong = runKavo(kBuilt, {QStringLiteral("--autostart"), QStringLiteral("yes")});
        QCOMPARE(wrong.exitCode, 1);
        // The whole of stderr is compared, so any change to the message's wording fails.
        QCOMPARE(wrong.err, QByteArray("kavo: --autostart takes on or off, not \"yes\"\n"));
        QVERIFY(!QFileInfo::exists(autostartFile()));
    }

    void printsWithoutADisplay_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("printed");
        QTest::newRow("--help") << QStringLiteral("--help") << QByteArray("--autostart <on|off>");
        QTest::newRow("--version") << QStringLiteral("--version") << QByteArray("kavo 2.");
    }
    void printsWithoutADisplay() {
        QFETCH(QString, argument);
        QFETCH(QByteArray, printed);
        const Ended ended = runKavo(kBuilt, {argument});
        QCOMPARE(ended.exitCode, 0);
        // On failure the printed output is shown in the test log.
        QVERIFY2(ended.out.contains(printed), ended.out.constData());
    }

    void dataFolderHoldsTheSchedule_data() {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("xdgDataHome");
        QTest::addColumn<QString>("expected");  // relative to the sandbox, "." the working folder
        // With XDG_DATA_HOME pointing at the sandbox's data folder, --data-folder uses its kavo
        // subfolder; when it is unset, the data goes to .local/share/kavo under the sandbox's
        // home; without the option, the working folder is used.
        QTest::newRow("--data-folder, XDG_DATA_HOME set") << true << true << "data/kavo";
        QTest::newRow("--data-folder, XDG_DATA_HOME unset")
            << true << false << "home/.local/share/kavo";
        QTest::newRow("from a terminal") << false << true << ".";
    }
    void dataFolderHoldsTheSchedule() {
        QFETCH(bool, option);
        QFETCH(bool, xdgDataHome);
        QFETCH(QString, expected);
        const QString work = sandbox::freshWorkDir();
        const QString folder =
            expected == QLatin1String(".") ? work : sandbox::root() + QLatin1Char('/') + expected;
        // Removed first, so the test also shows that the program creates the folder.
        if (folder != work) QDir(folder).removeRecursively();  // created when missing
        QProcessEnvironment env = withoutDisplay();
        if (xdgDataHome)
            env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox::root() + QStringLiteral("/data"));
        else
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        QStringList arguments{QStringLiteral("--once")};
        if (option) arguments << QStringLiteral("--data-folder");

        const Ended once = runKavo(kBuilt, arguments, env);
        QCOMPARE(once.exitCode, 0);
        // The presence of the schedule file marks where the data went.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Bdatos.mdb")));
        // When the data went elsewhere, the working folder must stay empty.
        if (folder != work) QCOMPARE(sandbox::entriesOf(work), QStringList());
    }
};

KAVO_TEST_MAIN(TestStartAtLogin)
#include "tst_startatlogin.moc"
