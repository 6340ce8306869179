/*
 * Runs folders::create on real directories and checks the outcome on disk. initTestCase maps the D
 * drive once through the settings. init empties both drive folders and sets up a fresh working
 * folder before every test, so each row starts from nothing. Every create case expects either
 * success or a platform::FsError. It then checks which levels exist and which must not, and that
 * the working folder is still empty.
 */
#include <QDir>
#include <QtTest>

#include "pickers/folders.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

// The folder walk of a target's folder part, on real folders: C: is the
// sandbox's home folder, D: a folder configured in the settings.
class TestFolders : public QObject {
    Q_OBJECT

    static QString ddrive() { return sandbox::root() + "/ddrive"; }

private slots:
    void initTestCase() {
        QDir().mkpath(ddrive());
        // Stores ddrive() as the "Drives" entry for D under kSettingsApp, which is how the
        // configured-drive row resolves; init never touches settings, so one write serves every
        // test.
        platform::SaveSetting(platform::kSettingsApp, "Drives", "D", ddrive());
    }

    // Deleting and remaking both drive folders before each row stops levels left by one row from
    // satisfying the next. freshWorkDir gives create() an empty working folder to check
    // afterwards.
    void init() {
        for (const QString& folder : {sandbox::home(), ddrive()}) {
            QDir dir(folder);
            dir.removeRecursively();
            QDir().mkpath(folder);
        }
        sandbox::freshWorkDir();
    }

    // made: host folders that exist afterwards (under home unless absolute);
    // absent: host names that must not exist afterwards.
    void create_data() {
        QTest::addColumn<QString>("folderPart");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("download root and host")
            << "c:\\KAVODownloads\\h.com\\" << true
            << QStringList{"KAVODownloads", "KAVODownloads/h.com"} << QStringList{};
        QTest::newRow("three levels")
            << "C:\\a\\b\\c\\" << true << QStringList{"a", "a/b", "a/b/c"} << QStringList{};
        QTest::newRow("drive root alone") << "C:\\" << true << QStringList{} << QStringList{};
        QTest::newRow("blanks and quotes")
            << "C:\\my files\\it's\\" << true << QStringList{"my files", "my files/it's"}
            << QStringList{};
        QTest::newRow("configured drive")
            << "D:\\pics\\x\\" << true << QStringList{ddrive() + "/pics", ddrive() + "/pics/x"}
            << QStringList{};
        // A failing walk keeps the levels made before the bad one: KAVODownloads exists, while the
        // folder named with a colon does not.
        QTest::newRow("port in a folder")
            << "C:\\KAVODownloads\\h.com:8080\\pics\\" << false << QStringList{"KAVODownloads"}
            << QStringList{"KAVODownloads/h.com:8080"};
        QTest::newRow("angle bracket")
            << "C:\\a\\b<c\\" << false << QStringList{"a"} << QStringList{"a/b<c"};
        QTest::newRow("pipe") << "C:\\a|b\\" << false << QStringList{} << QStringList{"a|b"};
        // Input without a drive root must fail before anything is made; the absent list names
        // folders such text could wrongly produce, each looked up under home.
        QTest::newRow("no drive root") << "KAVODownloads\\h\\" << false << QStringList{}
                                       << QStringList{"KAVODownloads", "AVODownloads"};
        QTest::newRow("rooted without a drive") << "\\KAVODownloads\\h\\" << false << QStringList{}
                                                << QStringList{"KAVODownloads", "/KAVODownloads"};
        QTest::newRow("network path")
            << "\\\\srv\\share\\a\\" << false << QStringList{} << QStringList{"srv", "share", "a"};
        // Q has no entry in the "Drives" setting, so create throws and a is not made anywhere
        // under home.
        QTest::newRow("unmapped drive") << "Q:\\a\\" << false << QStringList{} << QStringList{"a"};
    }
    void create() {
        QFETCH(QString, folderPart);
        QFETCH(bool, ok);
        QFETCH(QStringList, made);
        QFETCH(QStringList, absent);
        // Recorded before the call so the final check looks at the folder that was current while
        // create ran.
        const QString work = QDir::currentPath();
        if (ok) {
            folders::create(folderPart);
        } else {
            QVERIFY_THROWS_EXCEPTION(platform::FsError, folders::create(folderPart));
        }
        for (const QString& folder : made) {
            // Relative names are looked up under home, where C: maps; the D: rows already give
            // absolute paths built from ddrive().
            const QString host =
                QDir::isAbsolutePath(folder) ? folder : sandbox::home() + "/" + folder;
            QVERIFY2(QFileInfo(host).isDir(), qPrintable(host));
        }
        for (const QString& name : absent) {
            const QString host = QDir::isAbsolutePath(name) ? name : sandbox::home() + "/" + name;
            QVERIFY2(!QFileInfo::exists(host), qPrintable(host));
        }
        // Nothing ever lands relative to the working folder.
        QCOMPARE(sandbox::entriesOf(work), QStringList{});
    }

    // create over folders that already exist must succeed without touching their contents; the
    // second call then adds c beside the kept file.
    void existingFoldersAreLeftAlone() {
        QDir().mkpath(sandbox::home() + "/a/b");
        sandbox::writeBytes(sandbox::home() + "/a/b/page.htm", "kept");
        folders::create("C:\\a\\b\\");
        QCOMPARE(sandbox::entriesOf(sandbox::home()), QStringList{"a"});
        QCOMPARE(sandbox::entriesOf(sandbox::home() + "/a/b"), QStringList{"page.htm"});
        QCOMPARE(sandbox::readBytes(sandbox::home() + "/a/b/page.htm"), QByteArray("kept"));
        folders::create("C:\\a\\b\\c\\");
        QCOMPARE(sandbox::entriesOf(sandbox::home() + "/a/b"), (QStringList{"c", "page.htm"}));
    }

    // A file where a folder level should be stops the walk there; the levels
    // made before it stay.
    void aFileInTheWayFails() {
        QDir().mkpath(sandbox::home() + "/a");
        sandbox::writeBytes(sandbox::home() + "/a/b", "a file");
        QVERIFY_THROWS_EXCEPTION(platform::FsError, folders::create("C:\\a\\b\\c\\"));
        QVERIFY(QFileInfo(sandbox::home() + "/a/b").isFile());
        QCOMPARE(sandbox::readBytes(sandbox::home() + "/a/b"), QByteArray("a file"));
    }
};

KAVO_TEST_MAIN(TestFolders)
#include "tst_folders.moc"
