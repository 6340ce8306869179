/*
 * Checks which targets the ownership test treats as the program's own files: the schedule, the
 * download log, the last round file and the settings file. These may be reached by a bare name, a
 * dotted path, a mapped drive, a symbolic or hard link, or another stored schedule name. init
 * rebuilds the sandbox before every data row, so each row starts with the schedule created, the
 * log written and drive D mapped to the working folder.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include "schedule/ownfiles.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

namespace {

// A host path written through drive Z:, which is "/".
QString onDriveZ(const QString& hostPath) {
    // Slashes become backslashes behind the drive letter, so "/tmp/w" becomes "Z:\tmp\w".
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

}  // namespace

// Which targets name the schedule, the log, the last round or the settings file: the saves
// refuse them and a round never writes them.
class TestOwnFiles : public QObject {
    Q_OBJECT
private slots:
    void init() {
        const QString work = sandbox::freshWorkDir();
        sandbox::clearSettings();
        QDir(sandbox::home()).removeRecursively();
        QDir().mkpath(sandbox::home());
        schedule::create(QStringLiteral("Bdatos"));
        sandbox::writeBytes(work + "/downloads.log", "OK    line\r\n");
        platform::SaveSetting(schedule::kSettingsApp, QStringLiteral("Drives"), QStringLiteral("D"),
                              work);
    }

    void isOwnFile_data() {
        QTest::addColumn<QString>("target");  // "<work>" and "<settings>" stand for host paths
        QTest::addColumn<bool>("own");
        QTest::newRow("the schedule, bare") << "Bdatos.mdb" << true;
        QTest::newRow("the schedule after a dot") << ".\\Bdatos.mdb" << true;
        QTest::newRow("the schedule through Z:") << "<work>\\Bdatos.mdb" << true;
        QTest::newRow("the schedule through a drive of its folder") << "D:\\Bdatos.mdb" << true;
        QTest::newRow("the schedule with slashes") << "D:/sub/../Bdatos.mdb" << true;
        QTest::newRow("the schedule through a linked folder") << "C:\\worklink\\Bdatos.mdb" << true;
        // These C: rows expect C: to reach the sandbox home, where isOwnFile makes worklink and
        // hard.mdb. hard.mdb is a hard link, so the file itself, not its name, makes it own.
        QTest::newRow("a second name of the schedule") << "C:\\hard.mdb" << true;
        QTest::newRow("the log, bare") << "downloads.log" << true;
        QTest::newRow("the log through Z:") << "<work>\\downloads.log" << true;
        // lastround.txt is never written here, yet it still counts as own: the path decides, not
        // whether the file is there.
        QTest::newRow("the last round, bare") << "lastround.txt" << true;
        QTest::newRow("the last round through Z:") << "<work>\\lastround.txt" << true;
        QTest::newRow("the last round with a dot-dot") << "D:\\sub\\..\\lastround.txt" << true;
        QTest::newRow("the settings file") << "<settings>" << true;
        QTest::newRow("the same name in another folder") << "C:\\Bdatos.mdb" << false;
        QTest::newRow("the log's name in another folder") << "D:\\g\\downloads.log" << false;
        QTest::newRow("another file beside them") << "D:\\page.htm" << false;
        QTest::newRow("a name the file system refuses") << "D:\\Bdatos.mdb?" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isOwnFile() {
        QFETCH(QString, target);
        QFETCH(bool, own);
        const QString work = QDir::currentPath();
        target.replace("<work>", onDriveZ(work));
        target.replace("<settings>", onDriveZ(sandbox::settingsFile()));
        // Both links go in the home folder, which init has emptied and remade. They are therefore
        // made afresh for each row without clashing with the last one.
        QVERIFY(QFile::link(work, sandbox::home() + "/worklink"));
        QVERIFY(::link(QFile::encodeName(work + "/Bdatos.mdb").constData(),
                       QFile::encodeName(sandbox::home() + "/hard.mdb").constData()) == 0);
        QCOMPARE(ownfiles::isOwnFile(target), own);
    }

    // A schedule stored under another name is as much the program's own.
    void storedNameCounts() {
        // Other.mdb has no file behind it, yet it becomes own once the setting names it. The
        // stored name is trimmed, and the Bdatos.mdb made in init stays own afterwards.
        QVERIFY(!ownfiles::isOwnFile("Other.mdb"));
        platform::SaveSetting(schedule::kSettingsApp, schedule::kBindingsSection,
                              schedule::kNameKey, QStringLiteral(" Other.mdb "));
        QVERIFY(ownfiles::isOwnFile("Other.mdb"));
        QVERIFY(ownfiles::isOwnFile("D:\\Other.mdb"));
        QVERIFY(ownfiles::isOwnFile("Bdatos.mdb"));
    }
};

KAVO_TEST_CORE_MAIN(TestOwnFiles)
#include "tst_ownfiles.moc"
