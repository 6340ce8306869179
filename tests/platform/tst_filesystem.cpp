/*
 * Tests platform::FileSystem, which maps Windows-style program paths to host paths and back. C: is
 * the home folder, Z: is the host root, and other letters come from the "Drives" group of the
 * settings app. Relative, rooted and drive-relative paths resolve against the current folder,
 * which counts as being on Z:. Refused names, network paths and unmapped drives make hostPath
 * throw FsError, and so do the operations built on it. initTestCase writes the drive settings once
 * for every test, and init makes the sandbox work folder current before each test.
 */
#include <QtTest>

#include "platform/filesystem.h"
#include "platform/settings.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

using platform::FileSystem;
using platform::FsError;
using platform::kSettingsApp;

namespace {

// The folder for D:, under the sandbox root.
QString ddrive() { return sandbox::root() + "/ddrive"; }
// The folder for G:, inside the home folder, so its paths also lie under C: and programPath has to
// choose the longer match.
QString gdrive() { return sandbox::home() + "/gdrive"; }

// The working folder in drive form: it lies under /tmp, so on Z:.
QString workOnZ() { return "Z:" + QString(sandbox::workDir()).replace('/', '\\'); }

}  // namespace

class TestFileSystem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QDir().mkpath(ddrive());
        QDir().mkpath(gdrive());
        // Saved once here and read by the later tests through FileSystem.
        platform::SaveSetting(kSettingsApp, "Drives", "D", ddrive());
        platform::SaveSetting(kSettingsApp, "Drives", "g", gdrive());  // lower-case key
        // Entries that name no drive, or no absolute folder, are ignored; Z: stays "/".
        platform::SaveSetting(kSettingsApp, "Drives", "DD", "/srv");
        // A digit is not a drive letter; E: names a relative folder; Z: keeps "/" whatever its
        // entry says. All of these stay out of drives().
        platform::SaveSetting(kSettingsApp, "Drives", "1", "/srv");
        platform::SaveSetting(kSettingsApp, "Drives", "E", "relative/folder");
        platform::SaveSetting(kSettingsApp, "Drives", "Z", "/srv");
    }

    // Relative paths resolve against the current folder, which is reset before each test because
    // some tests move it.
    void init() { QDir::setCurrent(sandbox::workDir()); }

    void hostPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");
        const QString home = sandbox::home();
        const QString work = sandbox::workDir();
        // A drive root maps to its folder without a trailing slash.
        QTest::newRow("C: root") << "C:\\" << home;
        QTest::newRow("C: file") << "C:\\KAVODownloads\\h\\page.htm"
                                 << home + "/KAVODownloads/h/page.htm";
        QTest::newRow("lower-case letter")
            << "c:\\KAVODownloads\\p.htm" << home + "/KAVODownloads/p.htm";
        QTest::newRow("forward slashes") << "C:/a/b.htm" << home + "/a/b.htm";
        // Separators of either kind, and doubled ones, collapse into one.
        QTest::newRow("mixed and doubled") << "C:\\a//b\\\\c" << home + "/a/b/c";
        QTest::newRow("trailing separator") << "C:\\a\\" << home + "/a";
        QTest::newRow("dot segments") << "C:\\a\\.\\b\\..\\c" << home + "/a/c";
        // A ".." at the drive root is dropped, so the path never leaves the drive's folder.
        QTest::newRow("never above the drive root") << "C:\\..\\..\\x" << home + "/x";
        QTest::newRow("blanks and dots")
            << "C:\\my files\\a.b\\x y.htm" << home + "/my files/a.b/x y.htm";
        QTest::newRow("accents") << QString::fromUtf8("C:\\señal\\ñandú.htm")
                                 << home + QString::fromUtf8("/señal/ñandú.htm");
        QTest::newRow("Z: root") << "Z:\\"
                                 << "/";
        QTest::newRow("Z: file") << "z:\\etc\\hosts"
                                 << "/etc/hosts";
        QTest::newRow("configured D:") << "D:\\pics\\p.htm" << ddrive() + "/pics/p.htm";
        QTest::newRow("configured d: root") << "d:\\" << ddrive();
        QTest::newRow("configured lower-case key") << "G:\\x" << gdrive() + "/x";
        QTest::newRow("bare name") << "Bdatos.mdb" << work + "/Bdatos.mdb";
        QTest::newRow("relative folder") << "sub\\page.htm" << work + "/sub/page.htm";
        // Going up from the work folder gives the sandbox root, since the work folder lies
        // directly below it.
        QTest::newRow("relative upwards") << "..\\up.htm" << sandbox::root() + "/up.htm";
        // A rooted path with no drive is on the working drive, Z:, so "\etc\x" maps to "/etc/x".
        QTest::newRow("rooted, on the working drive") << "\\etc\\x"
                                                      << "/etc/x";
        // A drive with no path means that drive's root when it is another drive, and the current
        // folder when it is the working drive.
        QTest::newRow("drive only, other drive") << "C:" << home;
        QTest::newRow("drive only, working drive") << "Z:" << work;
        QTest::newRow("drive-relative, other drive") << "C:page.htm" << home + "/page.htm";
        QTest::newRow("drive-relative, working drive") << "Z:page.htm" << work + "/page.htm";
    }
    void hostPath() {
        QFETCH(QString, path);
        QFETCH(QString, host);
        QCOMPARE(FileSystem::hostPath(path), host);
    }

    // The working folder's own names are the user's choice and taken as they
    // are; the names a path brings are still checked.
    void workingFolderWithRefusedNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("below");  // under the working folder's parent; empty: refused
        // The current folder "a:b|c" contains ':' and '|', which would be refused in a path, yet
        // it is accepted because it comes from the current folder.
        QTest::newRow("bare name") << "Bdatos.mdb"
                                   << "a:b|c/Bdatos.mdb";
        QTest::newRow("relative folder") << "sub\\p.htm"
                                         << "a:b|c/sub/p.htm";
        // Going up leaves the odd folder entirely, so only the parent remains in the result.
        QTest::newRow("upwards") << "..\\up.htm"
                                 << "up.htm";
        QTest::newRow("drive-relative, working drive") << "Z:x.htm"
                                                       << "a:b|c/x.htm";
        QTest::newRow("drive only, working drive") << "Z:"
                                                   << "a:b|c";
        // Here the path itself brings "a:b.htm", and that name is refused.
        QTest::newRow("a refused name of the path's own") << "a:b.htm"
                                                          << "";
    }
    void workingFolderWithRefusedNames() {
        QFETCH(QString, path);
        QFETCH(QString, below);
        const QString parent = sandbox::root() + "/oddwork";
        QVERIFY(QDir().mkpath(parent + "/a:b|c"));
        QVERIFY(QDir::setCurrent(parent + "/a:b|c"));
        // Stays "refused" when hostPath throws.
        QString host = QStringLiteral("refused");
        try {
            host = FileSystem::hostPath(path);
        } catch (const FsError&) {
        }
        QCOMPARE(host, below.isEmpty() ? QStringLiteral("refused") : parent + "/" + below);
    }

    // Names Windows refuses are refused by every operation, and never exist.
    void refusedNames_data() {
        QTest::addColumn<QString>("path");
        // The row tag percent-encodes the character so that tabs and control bytes stay printable.
        for (const char* c : {"<", ">", ":", "\"", "|", "?", "*", "\t", "\x01", "\x1f"})
            QTest::addRow("component with %s", QByteArray(c).toPercentEncoding().constData())
                << QStringLiteral("C:\\KAVODownloads\\a%1b.htm").arg(QString::fromLatin1(c));
        QTest::newRow("query in a bare name") << "page?id=3";
        QTest::newRow("port in a folder") << "C:\\KAVODownloads\\host:8080\\p.htm";
        // Only a letter before the colon names a drive.
        QTest::newRow("colon after a digit") << "1:\\x";
        QTest::newRow("network path") << "\\\\server\\share\\x.htm";
        QTest::newRow("network path, slashes") << "//server/share/x.htm";
        QTest::newRow("network path, mixed") << "\\/server\\share";
        // Q: is never configured, and E: is ignored because its entry is a relative folder.
        QTest::newRow("unmapped drive") << "Q:\\x.htm";
        QTest::newRow("ignored entry") << "E:\\x.htm";
        // An empty path is refused too.
        QTest::newRow("empty") << "";
    }
    void refusedNames() {
        QFETCH(QString, path);
        // A snapshot of the folder, used to show that no operation created anything.
        const QStringList before = sandbox::entriesOf(sandbox::workDir());
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::hostPath(path));
        QVERIFY(!FileSystem::FileExists(path));
        QVERIFY(!FileSystem::FolderExists(path));
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::CreateFolder(path));
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::DeleteFile(path));
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::AppendLine(path, "x"));
        QCOMPARE(sandbox::entriesOf(sandbox::workDir()), before);
    }

    void programPath_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        const QString home = sandbox::home();
        QTest::newRow("home") << home << "C:\\";
        QTest::newRow("under home") << home + "/KAVODownloads/p.htm"
                                    << "C:\\KAVODownloads\\p.htm";
        // gdrive() lies under home, so both C: and G: are prefixes of this path; the longer
        // folder, G:, wins.
        QTest::newRow("longest folder wins") << gdrive() + "/x/y"
                                             << "G:\\x\\y";
        QTest::newRow("drive folder itself") << gdrive() << "G:\\";
        // "gdrivex" shares gdrive's text but is not the same whole name, so the path stays on C:.
        QTest::newRow("only whole names match") << home + "/gdrivex/y"
                                                << "C:\\gdrivex\\y";
        QTest::newRow("configured") << ddrive() + "/p.htm"
                                    << "D:\\p.htm";
        QTest::newRow("root") << "/"
                              << "Z:\\";
        QTest::newRow("elsewhere") << "/etc/hosts"
                                   << "Z:\\etc\\hosts";
        // The host path is cleaned first: ".." and the doubled and trailing slashes disappear.
        QTest::newRow("cleaned") << "/etc/../usr//bin/"
                                 << "Z:\\usr\\bin";
        // A relative host path is made absolute against the current folder, which lies on Z:.
        QTest::newRow("relative") << "rel/x.htm" << workOnZ() + "\\rel\\x.htm";
    }
    void programPath() {
        QFETCH(QString, host);
        QFETCH(QString, path);
        QCOMPARE(FileSystem::programPath(host), path);
        // The round trip: hostPath of the result gives the cleaned absolute host path.
        QCOMPARE(FileSystem::hostPath(path),
                 QDir::cleanPath(QDir::current().absoluteFilePath(host)));
    }

    void drivesAreSortedAndKnown() {
        // The drives come back sorted; only C:, Z: and the valid entries are listed, and the
        // lower-case "g" key shows up as G:.
        QCOMPARE(FileSystem::drives(), (QStringList{"C:", "D:", "G:", "Z:"}));
        // driveFolder accepts either case and a trailing backslash, but anything after "X:\" gives
        // an empty string, as do an unknown or ignored drive and an empty argument.
        QCOMPARE(FileSystem::driveFolder("C:"), sandbox::home());
        QCOMPARE(FileSystem::driveFolder("d:"), ddrive());
        QCOMPARE(FileSystem::driveFolder("G:\\"), gdrive());
        QCOMPARE(FileSystem::driveFolder("Z:"), "/");
        QCOMPARE(FileSystem::driveFolder("Q:"), QString());
        QCOMPARE(FileSystem::driveFolder("E:"), QString());
        QCOMPARE(FileSystem::driveFolder("C:\\x"), QString());
        QCOMPARE(FileSystem::driveFolder(""), QString());
    }

    // The mapping is read at each call: a drive added while running, one
    // changed to a folder of the same length right after, and a new home
    // folder for C: are seen at once.
    void drivesFollowTheSettings() {
        // K: is not configured yet.
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::hostPath("K:\\x"));
        platform::SaveSetting(kSettingsApp, "Drives", "K", sandbox::root() + "/k");
        QCOMPARE(FileSystem::hostPath("k:\\x"), sandbox::root() + "/k/x");
        QVERIFY(FileSystem::drives().contains("K:"));

        // setSettingsApp changes which app's settings are read, here to one that has no drive
        // entries; it is set back before the end because later tests read the same state.
        FileSystem::setSettingsApp("Other app");
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::hostPath("K:\\x"));
        QCOMPARE(FileSystem::drives(), (QStringList{"C:", "Z:"}));
        platform::SaveSetting("Other app", "Drives", "K", "/srv");
        QCOMPARE(FileSystem::hostPath("K:\\x"), "/srv/x");
        FileSystem::setSettingsApp(kSettingsApp);
        QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/k/x");

        platform::SaveSetting(kSettingsApp, "Drives", "K", sandbox::root() + "/j");
        QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/j/x");

        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(sandbox::root()));
        // The guard puts HOME back even when a QCOMPARE fails and returns early.
        auto restore = qScopeGuard([&] { qputenv("HOME", home); });
        QCOMPARE(FileSystem::hostPath("C:\\x"), sandbox::root() + "/x");
    }

    // While drives are held, paths use the drives as they were; once let go,
    // the settings count again. Holds nest.
    void heldDrivesKeepOneReading() {
        platform::SaveSetting(kSettingsApp, "Drives", "K", sandbox::root() + "/k");
        {
            // The hold keeps the drive mapping read at this point, so the change saved just after
            // does not count yet.
            const FileSystem::HeldDrives held;
            platform::SaveSetting(kSettingsApp, "Drives", "K", sandbox::root() + "/j");
            QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/k/x");
            {
                const FileSystem::HeldDrives inner;
                // A nested hold sees the same reading.
                QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/k/x");
            }
            // Releasing the inner hold does not release the outer one.
            QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/k/x");
        }
        // Once the last hold is gone, the saved change counts.
        QCOMPARE(FileSystem::hostPath("K:\\x"), sandbox::root() + "/j/x");
    }

    void existsTellsFilesFromFolders() {
        // The relative names below resolve into the folder that freshWorkDir returns.
        const QString work = sandbox::freshWorkDir();
        sandbox::writeBytes(work + "/page.htm", "x");
        QDir().mkdir(work + "/pics");
        QVERIFY(FileSystem::FileExists("page.htm"));
        QVERIFY(!FileSystem::FolderExists("page.htm"));
        QVERIFY(FileSystem::FolderExists("pics"));
        // A folder path with a trailing backslash still counts as that folder.
        QVERIFY(FileSystem::FolderExists("pics\\"));
        QVERIFY(!FileSystem::FileExists("pics"));
        QVERIFY(!FileSystem::FileExists("missing.htm"));
        QVERIFY(!FileSystem::FolderExists("missing"));
        // A host path turned into a program path still finds the same file.
        QVERIFY(FileSystem::FileExists(FileSystem::programPath(work + "/page.htm")));
        QVERIFY(FileSystem::FolderExists("C:\\"));
    }

    void createFolder_data() {
        QTest::addColumn<QString>("existing");  // "file" or "folder" of that name first, or nothing
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("made");
        QTest::newRow("new") << ""
                             << "new" << true;
        // The text after "file:" or "folder:" is the name made first; mid(5) and mid(7) strip
        // these prefixes.
        QTest::newRow("inside an existing folder") << "folder:a"
                                                   << "a\\b" << true;
        // CreateFolder makes one level only: with x missing, "x\y" fails.
        QTest::newRow("parent missing") << ""
                                        << "x\\y" << false;
        QTest::newRow("a file has the name") << "file:f"
                                             << "f" << false;
        QTest::newRow("a folder has the name") << "folder:d"
                                               << "d" << false;
    }
    void createFolder() {
        QFETCH(QString, existing);
        QFETCH(QString, path);
        QFETCH(bool, made);
        const QString work = sandbox::freshWorkDir();
        if (existing.startsWith("file:")) sandbox::writeBytes(work + '/' + existing.mid(5), "keep");
        if (existing.startsWith("folder:")) {
            QDir().mkdir(work + '/' + existing.mid(7));
            // The file inside shows that an existing folder is neither emptied nor replaced.
            sandbox::writeBytes(work + '/' + existing.mid(7) + "/inside", "keep");
        }
        const QStringList before = sandbox::entriesOf(work);
        if (made) {
            FileSystem::CreateFolder(path);
            QVERIFY(FileSystem::FolderExists(path));
            // The new folder is empty.
            QVERIFY(sandbox::entriesOf(FileSystem::hostPath(path)).isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::CreateFolder(path));
            // On failure nothing new appears, and the file or folder that was there keeps its
            // content.
            QCOMPARE(sandbox::entriesOf(work), before);
            if (existing.startsWith("file:")) QCOMPARE(sandbox::readBytes(work + "/f"), "keep");
            if (existing.startsWith("folder:"))
                QCOMPARE(sandbox::readBytes(work + "/d/inside"), "keep");
        }
    }

    void createFolderOnADrive() {
        FileSystem::CreateFolder("C:\\KAVODownloads");
        QVERIFY(QFileInfo(sandbox::home() + "/KAVODownloads").isDir());
        // A lower-case drive and a trailing separator are accepted; one level is created inside
        // the existing folder.
        FileSystem::CreateFolder("c:\\KAVODownloads\\host\\");
        QVERIFY(QFileInfo(sandbox::home() + "/KAVODownloads/host").isDir());
    }

    void createFolderInAReadOnlyFolderFails() {
        const QString work = sandbox::freshWorkDir();
        QDir().mkdir(work + "/ro");
        // The owner may read and enter the folder but not write to it.
        QFile::setPermissions(work + "/ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            sandbox::ModesEnforced modes;
            // The check only runs when ModesEnforced reports that file modes bind this process.
            if (!modes.active()) QSKIP("file modes do not bind this process");
            QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::CreateFolder("ro\\sub"));
            QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::AppendLine("ro\\downloads.log", "x"));
        }
        // Neither the folder nor the log file was created inside.
        QVERIFY(sandbox::entriesOf(work + "/ro").isEmpty());
        // Gives the owner write access to the folder again.
        QFile::setPermissions(
            work + "/ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void deleteFile() {
        const QString work = sandbox::freshWorkDir();
        sandbox::writeBytes(work + "/page.htm", "x");
        QDir().mkdir(work + "/pics");
        FileSystem::DeleteFile("page.htm");
        QVERIFY(!QFileInfo::exists(work + "/page.htm"));
        // Deleting a file that is gone throws, and so does deleting a folder; the folder stays.
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::DeleteFile("page.htm"));
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::DeleteFile("pics"));
        QVERIFY(QFileInfo(work + "/pics").isDir());
    }

    void appendLineEndsEachLineWithCrLf() {
        const QString host = sandbox::freshWorkDir() + "/downloads.log";
        // Each call opens the file, appends the text and "\r\n" in UTF-8, and closes it again, so
        // no descriptor stays open between calls.
        FileSystem::AppendLine("downloads.log", "first");
        QCOMPARE(sandbox::openDescriptorsTo(host), 0);
        FileSystem::AppendLine("downloads.log", "");
        FileSystem::AppendLine("downloads.log", QString::fromUtf8("señal http://h/p.htm"));
        // An empty line adds just "\r\n"; ñ takes the two bytes C3 B1.
        QCOMPARE(sandbox::readBytes(host), QByteArray("first\r\n\r\nse\xc3\xb1"
                                                      "al http://h/p.htm\r\n"));
        QCOMPARE(sandbox::openDescriptorsTo(host), 0);
        // A missing parent folder throws rather than being created.
        QVERIFY_THROWS_EXCEPTION(FsError, FileSystem::AppendLine("missing\\downloads.log", "x"));
    }
};

KAVO_TEST_CORE_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
