#pragma once

// The built program, started as a user would start it: in the test's
// temporary HOME and settings, in a working folder of the test's choice.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include "platform/database.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"
#include "support/schedulerows.h"

namespace faults {

// Seconds a silent server is given before a request fails.
constexpr int kTimeoutSeconds = 2;

// "00" ... "23": due now, whatever the clock says.
inline QString allHours() {
    QString hours;
    for (int h = 0; h < 24; ++h) hours += QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    return hours;
}

// Log on, no start notice: a run leaves its outcomes in downloads.log.
inline void logOn() {
    platform::SaveSetting(platform::kSettingsApp, QStringLiteral("debug info"),
                          QStringLiteral("log"), QStringLiteral("1"));
    platform::SaveSetting(platform::kSettingsApp, QStringLiteral("debug info"),
                          QStringLiteral("Constraint"), QStringLiteral("0"));
}

// A folder for the program's temporary files, so a test sees what a run leaves there.
inline QString tempDirOf(const QString& workDir) { return workDir + QStringLiteral(".tmp"); }

inline QProcessEnvironment environment(const QString& workDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KAVO_TIMEOUT_SECONDS"), QString::number(kTimeoutSeconds));
    QDir().mkpath(tempDirOf(workDir));
    env.insert(QStringLiteral("TMPDIR"), tempDirOf(workDir));
    return env;
}

// Root passes over file modes; the program runs without the capabilities
// that allow it, as an ordinary user would.
inline void dropModeCapabilities() {
    if (geteuid() != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

inline void start(QProcess& kavo, const QString& workDir,
                  const QStringList& arguments = {QStringLiteral("--once")}) {
    kavo.setProgram(QStringLiteral(KAVO_BINARY));
    kavo.setArguments(arguments);
    kavo.setWorkingDirectory(workDir);
    kavo.setProcessEnvironment(environment(workDir));
    kavo.setProcessChannelMode(QProcess::MergedChannels);
    kavo.setChildProcessModifier(dropModeCapabilities);
    kavo.start();
}

struct Run {
    bool finished = false;  // false: still running when the test gave up, then killed
    bool crashed = false;
    int exitCode = -1;
    QByteArray output;
};

// One `kavo --once`: the start, one round, the end.
inline Run runOnce(const QString& workDir, int limitMs = 180000) {
    QProcess kavo;
    start(kavo, workDir);
    Run run;
    run.finished = kavo.waitForFinished(limitMs);
    if (!run.finished) {
        kavo.kill();
        kavo.waitForFinished();
    }
    run.crashed = kavo.exitStatus() == QProcess::CrashExit;
    run.exitCode = kavo.exitCode();
    run.output = kavo.readAll();
    return run;
}

// The working folder of a run: a fresh one whose schedule the program made
// itself on a first start with nothing to do.
inline QString freshSchedule() {
    const QString work = sandbox::freshWorkDir();
    sandbox::clearSettings();
    logOn();
    const Run first = runOnce(work);
    if (!first.finished || first.crashed || first.exitCode != 0)
        qWarning() << "first start:" << first.exitCode << first.output;
    QFile::remove(work + QStringLiteral("/downloads.log"));
    return work;
}

// A page of that many bytes, lines of text without links.
inline QByteArray bigPage(qint64 size) {
    QByteArray body;
    body.reserve(size);
    for (qint64 i = 0; body.size() < size; ++i)
        body += "<p>paragraph " + QByteArray::number(i) + " of a very long gallery page</p>\r\n";
    body.truncate(size);
    return body;
}

struct Row {
    QString origen;
    QString destino;
    int keep = 0;  // SOBREESCRIBIR
    QString hours = allHours();
};

inline void insertRows(const QString& workDir, const QList<Row>& rows) {
    auto db = platform::Database::OpenDatabase(workDir + QStringLiteral("/Bdatos.mdb"));
    for (const Row& row : rows)
        schedule::insert(*db, schedulerows::make(row.origen, row.destino, QStringLiteral("1111111"),
                                                 row.hours, row.keep));
}

// Every row as "origen|destino|days|keep|hora", in the engine's order.
inline QStringList storedRows(const QString& workDir) {
    auto db = platform::Database::OpenDatabase(workDir + QStringLiteral("/Bdatos.mdb"));
    return schedulerows::lines(*db);
}

struct Outcome {
    QString result;  // "OK" or "ERROR"
    QString address;
};

// The lines of downloads.log: "OK    " or "ERROR ", date, time, address.
inline QList<Outcome> logOutcomes(const QString& workDir) {
    static const QRegularExpression line(
        QStringLiteral("^(OK    |ERROR )\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d  (.*)$"));
    QList<Outcome> outcomes;
    const QByteArray log = sandbox::readBytes(workDir + QStringLiteral("/downloads.log"));
    const QList<QByteArray> lines = log.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty()) break;  // after the last line end
        QByteArray text = lines[i];
        if (!text.endsWith('\r')) {
            outcomes.append({QStringLiteral("line without CRLF"), QString::fromUtf8(text)});
            continue;
        }
        text.chop(1);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (!match.hasMatch())
            outcomes.append({QStringLiteral("malformed line"), QString::fromUtf8(text)});
        else
            outcomes.append({match.captured(1).trimmed(), match.captured(2)});
    }
    return outcomes;
}

// Temporary files a writer keeps beside a target.
inline QStringList partFiles(const QString& hostFolder) {
    QStringList parts;
    for (const QString& name : sandbox::entriesOf(hostFolder))
        if (name.contains(QLatin1String(".kavopart-"))) parts << name;
    return parts;
}

// Files a process holds open inside a folder, as /proc shows them (a file
// without a name yet shows as "#<inode> (deleted)").
inline QStringList openFilesIn(qint64 pid, const QString& hostFolder) {
    QStringList open;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(hostFolder + QLatin1Char('/'))) open << target;
    }
    return open;
}

// Polls closely until the condition holds or the time is up. The program runs
// in its own process and the server on its own thread: nothing here waits for
// an event of this thread, or for the scheduler's clock.
template <typename Condition>
bool waitFor(Condition condition, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs) return false;
        QThread::usleep(200);
    }
    return true;
}

}  // namespace faults
