/*
 * Data-driven Qt tests fix the pure string rules in targetpath. They cover what the URL box keeps
 * of typed text and which target is proposed under targetpath::kDownloadRoot for an address. They
 * also cover how a target splits into folder and file, whether it starts at a drive letter, which
 * folder prefixes it walks, and which file-name characters are flagged. Each test slot pairs with
 * a _data slot whose rows QtTest runs one at a time, and QFETCH pulls each column by its name.
 * Every check compares a returned string, boolean, optional or list with the expected value.
 */
#include <QtTest>

#include "pickers/rules/targetpath.h"
#include "support/sandbox.h"

// Addresses typed into the URL box, the targets they propose, and how a target
// text splits into folders.
class TestTargetPath : public QObject {
    Q_OBJECT
private slots:
    void urlBoxRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("empty") << ""
                               << "http://";
        QTest::newRow("bare prefix") << "http://"
                                     << "http://";
        QTest::newRow("address") << "http://h.com/a.htm"
                                 << "http://h.com/a.htm";
        QTest::newRow("https address") << "https://h.com/a.htm"
                                       << "https://h.com/a.htm";
        QTest::newRow("bare https prefix") << "https://"
                                           << "https://";
        QTest::newRow("second t deleted") << "htp://h.com/a.htm"
                                          << "http://";
        QTest::newRow("upper-case scheme") << "HTTP://h.com/"
                                           << "http://";
        QTest::newRow("other scheme") << "ftp://h.com/x"
                                      << "http://";
        QTest::newRow("no scheme") << "h.com/a.htm"
                                   << "http://";
        QTest::newRow("prefix not at the start") << " http://h.com"
                                                 << "http://";
        QTest::newRow("half typed prefix") << "http:/"
                                           << "http://";
    }
    void urlBoxRule() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(targetpath::urlBoxRule(typed), kept);
    }

    void defaultTarget_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("target");
        QTest::newRow("page") << "http://h.com/pics/a.jpg"
                              << "c:\\KAVODownloads\\h.com\\pics\\a.jpg";
        QTest::newRow("folder address") << "http://h.com/pics/"
                                        << "c:\\KAVODownloads\\h.com\\pics\\principal.htm";
        QTest::newRow("host only") << "http://h.com"
                                   << "c:\\KAVODownloads\\h.com";
        QTest::newRow("host and slash") << "http://h.com/"
                                        << "c:\\KAVODownloads\\h.com\\principal.htm";
        // With no host at all the file name lands directly in the root, so an empty host adds no
        // empty folder level.
        QTest::newRow("bare prefix") << "http://"
                                     << "c:\\KAVODownloads\\principal.htm";
        // The query stays in the file name unchanged, '?' and '=' included, even though
        // hasInvalidFileChars reports both characters.
        QTest::newRow("query kept in the name") << "http://h.com/g/page.php?id=3"
                                                << "c:\\KAVODownloads\\h.com\\g\\page.php?id=3";
        // A port names the host's folder "host+port", as wget does for Windows
        // file systems; a colon further on stays for the save to judge.
        QTest::newRow("port in the host's folder") << "http://h.com:8080/a.htm"
                                                   << "c:\\KAVODownloads\\h.com+8080\\a.htm";
        QTest::newRow("port and nothing after it") << "http://h.com:8080"
                                                   << "c:\\KAVODownloads\\h.com+8080";
        QTest::newRow("port, folder address") << "http://h.com:8080/g/"
                                              << "c:\\KAVODownloads\\h.com+8080\\g\\principal.htm";
        QTest::newRow("colon in the path stays") << "http://h.com/a:b.htm"
                                                 << "c:\\KAVODownloads\\h.com\\a:b.htm";
        QTest::newRow("other characters unchanged") << "http://h.com/a&b%20c/x=y"
                                                    << "c:\\KAVODownloads\\h.com\\a&b%20c\\x=y";
        // A doubled slash is not collapsed: the empty segment between the slashes shows up as two
        // backslashes in a row.
        QTest::newRow("doubled slash kept") << "http://h.com//a"
                                            << "c:\\KAVODownloads\\h.com\\\\a";
        QTest::newRow("https page") << "https://h.com/pics/a.jpg"
                                    << "c:\\KAVODownloads\\h.com\\pics\\a.jpg";
        QTest::newRow("https folder address") << "https://h.com/"
                                              << "c:\\KAVODownloads\\h.com\\principal.htm";
        QTest::newRow("bare https prefix") << "https://"
                                           << "c:\\KAVODownloads\\principal.htm";
        QTest::newRow("https with a port") << "https://h.com:8443/x"
                                           << "c:\\KAVODownloads\\h.com+8443\\x";
        // A lone "." segment simply vanishes, so "/./a/./b.htm" keeps only a and b.htm.
        QTest::newRow("dot segment") << "http://h.com/./a/./b.htm"
                                     << "c:\\KAVODownloads\\h.com\\a\\b.htm";
        // ".." segments are dropped, not resolved against the folder before them, so three ups in
        // a row leave h.com\Windows\x.dll and never a path above the host folder.
        QTest::newRow("dot-dot segments") << "http://h.com/../../../Windows/x.dll"
                                          << "c:\\KAVODownloads\\h.com\\Windows\\x.dll";
        // Because ".." is dropped rather than resolved, "a/../b.htm" keeps a as a folder:
        // h.com\a\b.htm, not h.com\b.htm.
        QTest::newRow("dot-dot after a folder") << "http://h.com/a/../b.htm"
                                                << "c:\\KAVODownloads\\h.com\\a\\b.htm";
        QTest::newRow("dot-dot at the end") << "http://h.com/a/.."
                                            << "c:\\KAVODownloads\\h.com\\a";
        // The final slash survives the dropped "..", so the target still ends in a separator and
        // gets principal.htm.
        QTest::newRow("dot-dot before the final slash")
            << "http://h.com/a/../"
            << "c:\\KAVODownloads\\h.com\\a\\principal.htm";
        // A ".." host is dropped like any other dot segment, which leaves x.htm straight under the
        // root.
        QTest::newRow("dot-dot as the host") << "http://../x.htm"
                                             << "c:\\KAVODownloads\\x.htm";
        // Backslashes typed in the address count as separators for dot-segment removal too, so
        // "a\..\..\x" keeps only a and x.
        QTest::newRow("backslash dot-dot") << "http://h.com/a\\..\\..\\x"
                                           << "c:\\KAVODownloads\\h.com\\a\\x";
        // A host of dots leaves no name: the bare root's file name.
        QTest::newRow("dot as the host") << "http://."
                                         << "c:\\KAVODownloads\\principal.htm";
        QTest::newRow("dot-dot alone as the host") << "http://.."
                                                   << "c:\\KAVODownloads\\principal.htm";
        QTest::newRow("dot-dot host and a slash") << "https://../"
                                                  << "c:\\KAVODownloads\\principal.htm";
        // A trailing backslash acts like a trailing slash and brings in principal.htm.
        QTest::newRow("backslash at the end") << "http://h.com\\"
                                              << "c:\\KAVODownloads\\h.com\\principal.htm";
        // Only segments made wholly of one or two dots are dropped; "..a", "b.." and "v1.2" are
        // ordinary names and stay.
        QTest::newRow("dots inside names stay") << "http://h.com/..a/b../v1.2/"
                                                << "c:\\KAVODownloads\\h.com\\..a\\b..\\v1.2\\"
                                                   "principal.htm";
    }
    void defaultTarget() {
        QFETCH(QString, url);
        QFETCH(QString, target);
        QCOMPARE(targetpath::defaultTarget(url), target);
    }

    // Whatever the path, the proposal stays under the download root.
    void defaultTargetStaysUnderRoot_data() {
        QTest::addColumn<QString>("url");
        // These rows mix ups, dots and both separator kinds, so the property checked below also
        // covers inputs that have no exact expected target above.
        QTest::newRow("many ups") << "http://h/../../../../x";
        QTest::newRow("ups as host") << "http://../../x";
        QTest::newRow("mixed separators") << "https://h/..\\../.\\x/";
        QTest::newRow("only ups") << "http://..";
    }
    // This checks a property rather than an exact string: the result must begin with the root
    // followed by a backslash, and no backslash-separated segment may be exactly "." or "..". A
    // name such as "..a" still passes, because contains on a QStringList compares whole entries.
    void defaultTargetStaysUnderRoot() {
        QFETCH(QString, url);
        const QString target = targetpath::defaultTarget(url);
        QVERIFY2(target.startsWith(targetpath::kDownloadRoot + "\\"), qPrintable(target));
        const QStringList segments = target.split('\\');
        QVERIFY2(!segments.contains("..") && !segments.contains("."), qPrintable(target));
    }

    // When a split happens, the expected folder is everything through the last backslash and the
    // file is the rest. Text without any backslash gives no split at all, so the empty string
    // gives none either.
    void split_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("splits");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("folders and file") << "C:\\a\\b\\page.htm" << true << "C:\\a\\b\\"
                                          << "page.htm";
        QTest::newRow("drive-root file") << "C:\\page.htm" << true << "C:\\"
                                         << "page.htm";
        QTest::newRow("ends in a backslash") << "C:\\a\\" << true << "C:\\a\\"
                                             << "";
        QTest::newRow("no backslash") << "page.htm" << false << ""
                                      << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        // Only backslashes separate: forward slashes after the last backslash stay inside the file
        // part.
        QTest::newRow("slashes are not split") << "C:\\a/b/c.htm" << true << "C:\\"
                                               << "a/b/c.htm";
        QTest::newRow("network path") << "\\\\srv\\share\\f.htm" << true << "\\\\srv\\share\\"
                                      << "f.htm";
        // Quotes and apostrophes pass through both parts unchanged.
        QTest::newRow("quotes") << "C:\\it's \"x\"\\f'.htm" << true << "C:\\it's \"x\"\\"
                                << "f'.htm";
    }
    void split() {
        QFETCH(QString, target);
        QFETCH(bool, splits);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        const auto parts = targetpath::split(target);
        QCOMPARE(parts.has_value(), splits);
        // The folder and file are read only when a split is expected, since an empty optional
        // holds neither.
        if (splits) {
            QCOMPARE(parts->folder, folder);
            QCOMPARE(parts->file, file);
            // Rejoining the parts must give back the input exactly, so the split neither drops nor
            // duplicates the backslash it cuts at.
            QCOMPARE(parts->folder + parts->file, target);
        }
    }

    // A target counts as rooted only if it starts with a letter of either case, a colon and a
    // backslash. The three characters "Z:\" alone are enough, while "C:" is too short, and network
    // and backslash-rooted paths never qualify.
    void hasDriveRoot_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("rooted");
        QTest::newRow("C:\\") << "C:\\x.htm" << true;
        QTest::newRow("lower-case letter") << "d:\\a\\x" << true;
        QTest::newRow("root only") << "Z:\\" << true;
        QTest::newRow("no backslash after colon") << "C:x.htm" << false;
        QTest::newRow("slash after colon") << "C:/x.htm" << false;
        QTest::newRow("digit for a letter") << "1:\\x" << false;
        QTest::newRow("network path") << "\\\\srv\\share\\x" << false;
        QTest::newRow("relative") << "a\\b\\x.htm" << false;
        QTest::newRow("rooted without drive") << "\\a\\x.htm" << false;
        QTest::newRow("too short") << "C:" << false;
        QTest::newRow("empty") << "" << false;
    }
    void hasDriveRoot() {
        QFETCH(QString, target);
        QFETCH(bool, rooted);
        QCOMPARE(targetpath::hasDriveRoot(target), rooted);
    }

    void foldersOf_data() {
        QTest::addColumn<QString>("folderPart");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("two levels") << "C:\\a\\b\\" << QStringList{"C:\\a\\", "C:\\a\\b\\"};
        QTest::newRow("download root and host")
            << "c:\\KAVODownloads\\h.com\\"
            << QStringList{"c:\\KAVODownloads\\", "c:\\KAVODownloads\\h.com\\"};
        QTest::newRow("drive root") << "C:\\" << QStringList{};
        QTest::newRow("shorter than a root") << "C:" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        // Text after the last backslash is not a level, so "C:\a\b" yields only C:\a\.
        QTest::newRow("no trailing backslash") << "C:\\a\\b" << QStringList{"C:\\a\\"};
        // A doubled backslash makes an empty-named level, C:\a\\, of its own rather than being
        // collapsed.
        QTest::newRow("doubled backslash")
            << "C:\\a\\\\b\\" << QStringList{"C:\\a\\", "C:\\a\\\\", "C:\\a\\\\b\\"};
        // A colon inside a folder name is listed like any other character; whether such a folder
        // can be made is left to folders::create, tested in tst_folders.
        QTest::newRow("port in a folder")
            << "C:\\h:80\\x\\" << QStringList{"C:\\h:80\\", "C:\\h:80\\x\\"};
        QTest::newRow("network path") << "\\\\srv\\share\\a\\" << QStringList{};
        QTest::newRow("relative") << "a\\b\\" << QStringList{};
    }
    void foldersOf() {
        QFETCH(QString, folderPart);
        QFETCH(QStringList, folders);
        QCOMPARE(targetpath::foldersOf(folderPart), folders);
    }

    // Each true row holds one of the flagged characters; a single one anywhere in the name is
    // enough.
    void hasInvalidFileChars_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("plain") << "page.htm" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("question mark") << "page.php?x" << true;
        QTest::newRow("ampersand") << "a&b.htm" << true;
        QTest::newRow("star") << "a*.htm" << true;
        QTest::newRow("percent") << "a%20b.htm" << true;
        QTest::newRow("equals") << "id=3" << true;
        // Only those five: what the file system refuses is found when it is made.
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("angle bracket") << "a<b" << false;
        QTest::newRow("pipe") << "a|b" << false;
        QTest::newRow("quotes") << "it's \"x\"" << false;
        QTest::newRow("blanks") << "   " << false;
    }
    void hasInvalidFileChars() {
        QFETCH(QString, name);
        QFETCH(bool, invalid);
        QCOMPARE(targetpath::hasInvalidFileChars(name), invalid);
    }
};

KAVO_TEST_CORE_MAIN(TestTargetPath)
#include "tst_targetpath.moc"
