/*
 * Tests the settings store reached through GetSetting, SaveSetting, RemoveSetting, GetAllSettings
 * and settingsFilePath: where its file lives, that a missing, damaged, unreadable or unwritable
 * file reads as absent, that values of any text come back unchanged, and that sections and apps
 * stay apart. init clears the sandboxed settings before every test and data row, so each case
 * starts with no file. Tests that change XDG_CONFIG_HOME or file modes read first and put things
 * back before comparing, because a failing QCOMPARE returns at once and would leave them changed
 * for later tests. The tests expect every read to go to the file, so bytes written straight to it
 * are what the next GetSetting sees.
 */
#include <QtTest>
#include <optional>

#include "platform/settings.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

using platform::GetSetting;
using platform::kSettingsApp;
using platform::SaveSetting;

namespace {

// Every key the program reads.
const QList<QPair<QString, QString>> kKeys{{"debug info", "log"},
                                           {"debug info", "minimizado"},
                                           {"debug info", "Constraint"},
                                           {"Dynamic bindings", "base64"}};

// A fixed-seed linear congruential generator, so every run gets the same bytes and a failing row
// can be reproduced; each byte is bits 16 to 23 of the new state. For seed 7 the state becomes
// 3429651764, shifted right by 16 that is 52332, and its low byte is 108.
QByteArray randomBytes(int size, quint32 seed) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.append(char(seed >> 16));
    }
    return bytes;
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row.
    void init() { sandbox::clearSettings(); }

    void fileLivesInTheConfigFolder() {
        QCOMPARE(platform::settingsFilePath(kSettingsApp), sandbox::settingsFile());
        QVERIFY(SaveSetting(kSettingsApp, "debug info", "log", "1"));
        QVERIFY(QFileInfo(sandbox::settingsFile()).isFile());
        QVERIFY(sandbox::readBytes(sandbox::settingsFile()).contains("log=1"));
    }

    void withoutXdgConfigHomeTheHomeConfigFolderIsUsed() {
        // Read and saved while the variable is unset, but compared only after it is restored, so a
        // failing comparison cannot leave the variable unset.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        const QString path = platform::settingsFilePath(kSettingsApp);
        SaveSetting(kSettingsApp, "debug info", "log", "1");
        const QString read = GetSetting(kSettingsApp, "debug info", "log");
        qputenv("XDG_CONFIG_HOME", saved);
        QCOMPARE(path, sandbox::home() + "/.config/VU 6 Zuzizezu Daru.ini");
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(read, "1");
        // The sandbox file in use again was cleared by init, so the value saved under the home
        // fallback is not seen here.
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), QString());  // a different file
        // The fallback file is removed so a later run of this test starts without it.
        QFile::remove(path);
    }

    void missingConfigFolderIsMade() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // Neither level of this folder exists yet, so the save has to create both before writing
        // the file.
        const QString nested = sandbox::root() + "/fresh/config";
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(nested));
        SaveSetting(kSettingsApp, "Dynamic bindings", "base64", "Bdatos.mdb");
        const QString read = GetSetting(kSettingsApp, "Dynamic bindings", "base64");
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(QFileInfo(nested + "/VU 6 Zuzizezu Daru.ini").isFile());
        QCOMPARE(read, "Bdatos.mdb");
    }

    // Whatever is wrong with the file, the program starts as on a clean machine.
    void badFileReadsAsAbsent_data() {
        // A null array writes no file at all, while an empty but non-null one writes a zero-byte
        // file; isNull tells them apart.
        QTest::addColumn<QByteArray>("content");    // null: no file
        QTest::addColumn<bool>("afterwardsSaves");  // a save then works and reads back
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("random bytes") << randomBytes(4096, 7) << true;
        // Every 'a' among the random bytes becomes a NUL byte.
        QTest::newRow("random bytes with NULs") << randomBytes(512, 11).replace('a', '\0') << true;
        QTest::newRow("unclosed section") << QByteArray("[debug info\r\nlog=1\r\n") << true;
        QTest::newRow("only garbage lines") << QByteArray("log\r\n=1\r\n]]][[[\r\n") << true;
        // Keys that come before any section header must not be read as members of the sections
        // they belong in.
        QTest::newRow("keys outside their sections")
            << QByteArray("log=1\r\nminimizado=1\r\nbase64=Bdatos.mdb\r\n") << true;
    }
    void badFileReadsAsAbsent() {
        QFETCH(QByteArray, content);
        QFETCH(bool, afterwardsSaves);
        if (!content.isNull()) sandbox::writeBytes(sandbox::settingsFile(), content);
        for (const auto& [section, key] : kKeys)
            QCOMPARE(GetSetting(kSettingsApp, section, key), QString());
        // True in every row shown: the save must succeed over the bad file, and nothing from the
        // old bytes may turn up as a value.
        if (afterwardsSaves) {
            SaveSetting(kSettingsApp, "debug info", "log", "1");
            QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), "1");
            QCOMPARE(GetSetting(kSettingsApp, "debug info", "minimizado"), QString());
        }
    }

    void folderInPlaceOfTheFileReadsAsAbsent() {
        // A folder sits where the file should be: reads find nothing, the save reports failure,
        // and the folder is left as it was.
        QDir().mkdir(sandbox::settingsFile());
        for (const auto& [section, key] : kKeys)
            QCOMPARE(GetSetting(kSettingsApp, section, key), QString());
        QVERIFY(!SaveSetting(kSettingsApp, "debug info", "log", "1"));  // must not crash or throw
        QVERIFY(QFileInfo(sandbox::settingsFile()).isDir());
        QDir().rmdir(sandbox::settingsFile());
    }

    // A save that does not reach the file says so, whoever runs the program:
    // what is stored stays what every reader sees, and the change is not
    // written later with another save either.
    void saveThatCannotBeStoredSaysSo_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("a folder in place of the file") << "folder";
        QTest::newRow("a file in place of its folder") << "file";
        QTest::newRow("read-only file and folder") << "read-only";
    }
    void saveThatCannotBeStoredSaysSo() {
        QFETCH(QString, where);
        // Stores a value first, so the failed saves below have something that must remain.
        QVERIFY(SaveSetting(kSettingsApp, "debug info", "minimizado", "1"));
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const QString file = sandbox::settingsFile();
        const QString underAFile = sandbox::root() + "/afile";
        // Kept so writableAgain can hand the config folder back its own modes.
        const QFileDevice::Permissions folderModes = QFile::permissions(sandbox::configHome());
        std::optional<sandbox::ModesEnforced> modes;
        // Runs once directly before the second half of the test and again from the scope guard,
        // which also covers an early return from a failed QVERIFY or QSKIP. It drops the enforced
        // modes first, then restores the environment and modes, and removes the blocking folder or
        // file; rmdir on a regular file does nothing.
        const auto writableAgain = [&] {
            modes.reset();
            qputenv("XDG_CONFIG_HOME", saved);
            QFile::setPermissions(sandbox::configHome(), folderModes);
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir().rmdir(file);
            QFile::remove(underAFile);
        };
        auto restore = qScopeGuard(writableAgain);
        if (where == "folder") {
            QFile::remove(file);
            QVERIFY(QDir().mkdir(file));
        } else if (where == "file") {
            sandbox::writeBytes(underAFile, "a file");
            // The config folder would have to be created under a regular file, so it can never be
            // made.
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(underAFile + "/config"));
        } else {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
            QVERIFY(QFile::setPermissions(sandbox::configHome(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            modes.emplace();
            // When file modes do not bind the process, as for root, this row cannot fail and is
            // skipped.
            if (!modes->active()) QSKIP("file modes do not bind this process");
        }
        // Only the read-only row still sees the earlier value. The folder row deleted the file,
        // and the file row reads a config folder that does not exist, so for those minimizado is
        // empty.
        const QString stored = where == "read-only" ? "1" : "";
        QVERIFY(!SaveSetting(kSettingsApp, "debug info", "log", "1"));         // a new key
        QVERIFY(!SaveSetting(kSettingsApp, "debug info", "minimizado", "0"));  // a stored one
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), QString());
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "minimizado"), stored);

        // From here on the store is writable again, and the two refused changes must not reach the
        // file even though another save now succeeds.
        writableAgain();
        QVERIFY(SaveSetting(kSettingsApp, "debug info", "Constraint", "0"));
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), QString());
        // In the folder row the original file was removed before the folder replaced it, so
        // minimizado is gone; in the others the old file still holds 1.
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "minimizado"), where == "folder" ? "" : "1");
        const QByteArray bytes = sandbox::readBytes(file);
        QVERIFY2(!bytes.contains("log=") && !bytes.contains("minimizado=0"), bytes.constData());
    }

    // A removed key is gone for the next reader; the others stay.
    void removeSettingKeepsTheOthers() {
        // Removing from a store with no file reports success and must not create the file.
        QVERIFY(platform::RemoveSetting(kSettingsApp, "Options", "LastRound"));  // no file yet
        QVERIFY(!QFileInfo::exists(sandbox::settingsFile()));
        QVERIFY(SaveSetting(kSettingsApp, "Options", "LastRound", "08/01/2024 10"));
        QVERIFY(SaveSetting(kSettingsApp, "Options", "CatchUp", "1"));
        QVERIFY(platform::RemoveSetting(kSettingsApp, "Options", "LastRound"));
        QCOMPARE(GetSetting(kSettingsApp, "Options", "LastRound"), QString());
        QCOMPARE(GetSetting(kSettingsApp, "Options", "CatchUp"), "1");
        QVERIFY(!sandbox::readBytes(sandbox::settingsFile()).contains("LastRound"));
    }

    // Root reads a mode-000 file anyway; an ordinary user cannot, and then
    // every key is absent. The file is found so at start-up, before any read.
    void unreadableFileReadsAsAbsent() {
        // The second section header is written with %20 for its blank.
        sandbox::writeBytes(sandbox::settingsFile(),
                            "[debug info]\nlog=1\nminimizado=1\nConstraint=0\n"
                            "[Dynamic%20bindings]\nbase64=Bdatos.mdb\n");
        // An empty permission set gives the file mode 000.
        QFile::setPermissions(sandbox::settingsFile(), {});
        {
            sandbox::ModesEnforced modes;
            if (!modes.active()) QSKIP("file modes do not bind this process");
            for (const auto& [section, key] : kKeys)
                QCOMPARE(GetSetting(kSettingsApp, section, key), QString());
            // A whole-section listing must also come back empty while the file cannot be read.
            QVERIFY(platform::GetAllSettings(kSettingsApp, "debug info").isEmpty());
        }
        // With read access back, the value reads again, so the file was never altered, only
        // unreadable.
        QFile::setPermissions(sandbox::settingsFile(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), "1");
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("one") << "1";
        QTest::newRow("zero") << "0";
        QTest::newRow("file name") << "Bdatos.mdb";
        // An empty value must read back as empty, not be confused with an absent key.
        QTest::newRow("empty") << "";
        // These rows hold characters that an INI file would otherwise trim, split, quote, escape,
        // percent-decode or take as comments, line ends or a special prefix; each must come back
        // exactly.
        QTest::newRow("blanks around") << "  Bdatos.mdb  ";
        QTest::newRow("comma") << "a,b";
        QTest::newRow("comma and blank") << "/data/Fotos, 2024";
        QTest::newRow("quotes") << "say \"hi\" it's";
        QTest::newRow("semicolon and hash") << "a;b #c";
        QTest::newRow("equals and brackets") << "k=v [x]";
        QTest::newRow("backslashes") << "C:\\KAVODownloads\\h\\";
        QTest::newRow("percent") << "100%20";
        QTest::newRow("accents") << QString::fromUtf8("señal ñandú");
        QTest::newRow("line break") << "one\r\ntwo";
        QTest::newRow("at sign") << "@Variant(x)";
    }
    void valuesRoundTrip() {
        QFETCH(QString, value);
        // The save's result is not checked; the read-back is what proves it.
        SaveSetting(kSettingsApp, "Dynamic bindings", "base64", value);
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "base64"), value);
    }

    void sectionsKeepTheirOwnKeys() {
        SaveSetting(kSettingsApp, "debug info", "log", "1");
        SaveSetting(kSettingsApp, "debug info", "minimizado", "0");
        SaveSetting(kSettingsApp, "Dynamic bindings", "base64", "Bdatos.mdb");
        // The same key name under another section, and a section under another app, must stay
        // separate entries.
        SaveSetting(kSettingsApp, "Dynamic bindings", "log", "other");
        SaveSetting("Another app", "debug info", "log", "9");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), "1");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "minimizado"), "0");
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "base64"), "Bdatos.mdb");
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "log"), "other");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "base64"), QString());
        QCOMPARE(GetSetting("Another app", "debug info", "log"), "9");
        QCOMPARE(GetSetting("Another app", "debug info", "minimizado"), QString());

        // Replacing one key must leave the same-named key in the other section and its neighbours
        // untouched.
        SaveSetting(kSettingsApp, "debug info", "log",
                    "0");  // a second save replaces only that key
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), "0");
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "log"), "other");
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "base64"), "Bdatos.mdb");
    }

    // A file the user wrote by hand, with blanks in section names, reads as meant.
    void handWrittenFile() {
        // Written by hand with CRLF line ends, a blank line and blanks around "=" and after the
        // value, which must read as "1".
        sandbox::writeBytes(sandbox::settingsFile(),
                            "[debug info]\r\nlog=1\r\nminimizado = 1 \r\n\r\n"
                            "[Dynamic bindings]\r\nbase64=Bdatos.mdb\r\n"
                            "[Drives]\r\nD=/data/d\r\ng=/data/g\r\n");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "log"), "1");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "minimizado"), "1");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "Constraint"), QString());
        QCOMPARE(GetSetting(kSettingsApp, "Dynamic bindings", "base64"), "Bdatos.mdb");
        // Pairs come back in the order the file lists them, including a lower-case key.
        QCOMPARE(platform::GetAllSettings(kSettingsApp, "Drives"),
                 (QList<QPair<QString, QString>>{{"D", "/data/d"}, {"g", "/data/g"}}));
    }

    void allSettingsOfASection() {
        QVERIFY(platform::GetAllSettings(kSettingsApp, "Drives").isEmpty());
        SaveSetting(kSettingsApp, "Drives", "G", "/g");
        SaveSetting(kSettingsApp, "Drives", "D", "/d");
        // Saved with an empty value, E is expected to be left out of the listing, and D comes
        // before G although G was saved first.
        SaveSetting(kSettingsApp, "Drives", "E", "");
        SaveSetting(kSettingsApp, "debug info", "log", "1");
        QCOMPARE(platform::GetAllSettings(kSettingsApp, "Drives"),
                 (QList<QPair<QString, QString>>{{"D", "/d"}, {"G", "/g"}}));
    }

    // Another window's save is seen by the next read.
    void aSaveIsSeenAtOnce() {
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "Constraint"), QString());
        SaveSetting(kSettingsApp, "debug info", "Constraint", "0");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "Constraint"), "0");
        // The file is rewritten directly between two reads, as another window would do; the next
        // read must see 1, not the 0 saved above.
        sandbox::writeBytes(sandbox::settingsFile(), "[debug info]\nConstraint=1\nlog=1\n");
        QCOMPARE(GetSetting(kSettingsApp, "debug info", "Constraint"), "1");
    }
};

KAVO_TEST_CORE_MAIN(TestSettings)
#include "tst_settings.moc"
