/*
 * Checks creating, finding and opening the schedule database and the statements on its URL_COPY
 * rows. Creation counts as done only when the settings hold a name and a file of that name exists
 * in the current working folder. create makes or adopts that file, ensures the table and stores
 * the name, while open needs the stored name. The failure cases check that a non-database file, a
 * folder of that name or a read-only working folder is left as found, with no setting written.
 * init gives each test a fresh working folder and empty settings.
 */
#include <QtTest>

#include "platform/database.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"
#include "support/schedulerows.h"

using platform::Database;
using platform::DbError;
using platform::Recordset;

namespace {

QString storedSetting() {
    return platform::GetSetting(schedule::kSettingsApp, schedule::kBindingsSection,
                                schedule::kNameKey);
}

void storeSetting(const QString& value) {
    platform::SaveSetting(schedule::kSettingsApp, schedule::kBindingsSection, schedule::kNameKey,
                          value);
}

// "NAME TYPE" of each column of URL_COPY, in order, as the file holds them.
QStringList columnsOf(Database& db) {
    QStringList columns;
    for (Recordset info = db.OpenRecordset(QStringLiteral("PRAGMA table_info(URL_COPY)"));
         !info.atEnd(); info.MoveNext())
        columns << info.text("name") + ' ' + info.text("type");
    return columns;
}

// These are the declared types as the file stores them; the text sizes live in urlCopyFields
// instead.
const QStringList kColumns{"ORIGEN TEXT",           "DESTINO TEXT",      "LUNES INTEGER",
                           "MARTES INTEGER",        "MIERCOLES INTEGER", "JUEVES INTEGER",
                           "VIERNES INTEGER",       "SABADO INTEGER",    "DOMINGO INTEGER",
                           "SOBREESCRIBIR INTEGER", "HORA TEXT"};

// A schedule made by an earlier run, with one row in it.
void earlierSchedule(const QString& name) {
    auto db = Database::CreateDatabase(name);
    db->CreateTable(QStringLiteral("URL_COPY"), schedule::urlCopyFields());
    // The values follow the column order of kColumns: LUNES and DOMINGO are 1, the other days 0,
    // SOBREESCRIBIR 1 and HORA "0813".
    db->Execute(
        QStringLiteral("INSERT INTO URL_COPY VALUES (?, ?, 1, 0, 0, 0, 0, 0, 1, 1, '0813')"),
        {QStringLiteral("http://h/g.htm"), QStringLiteral("C:\\KAVODownloads\\h\\g.htm")});
}

}  // namespace

class TestSchedule : public QObject {
    Q_OBJECT
private slots:
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
    }

    void fieldsOfTheTable() {
        QStringList seen;
        // Integers print size 0 whatever the field holds, so only the text sizes are really
        // compared.
        for (const platform::FieldDef& f : schedule::urlCopyFields())
            seen << QStringLiteral("%1 %2 %3")
                        .arg(f.name, f.type == platform::FieldType::Text ? "Text" : "Integer")
                        .arg(f.type == platform::FieldType::Text ? f.size : 0);
        QCOMPARE(seen, (QStringList{"ORIGEN Text 255", "DESTINO Text 255", "LUNES Integer 0",
                                    "MARTES Integer 0", "MIERCOLES Integer 0", "JUEVES Integer 0",
                                    "VIERNES Integer 0", "SABADO Integer 0", "DOMINGO Integer 0",
                                    "SOBREESCRIBIR Integer 0", "HORA Text 100"}));
    }

    void firstStartCreatesTheFileTheTableAndTheSetting() {
        QVERIFY(schedule::needsCreation());
        auto db = schedule::create(QStringLiteral("Bdatos"));
        QVERIFY(db);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
        QCOMPARE(columnsOf(*db), kColumns);
        QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY")).rowCount(), 0);
        QCOMPARE(storedSetting(), QStringLiteral("Bdatos.mdb"));
        QVERIFY(!schedule::needsCreation());

        // The table keeps its limits in the file for every later open.
        auto later = schedule::open();
        QCOMPARE(columnsOf(*later), kColumns);
        // The limits still bind after reopening: 101 characters in HORA, 256 in DESTINO and 40000
        // in SOBREESCRIBIR each throw. The count of 0 afterwards shows none of the three left a
        // row.
        QVERIFY_THROWS_EXCEPTION(
            DbError, later->Execute(QStringLiteral("INSERT INTO URL_COPY (HORA) VALUES (?)"),
                                    {QString(101, '0')}));
        QVERIFY_THROWS_EXCEPTION(
            DbError, later->Execute(QStringLiteral("INSERT INTO URL_COPY (DESTINO) VALUES (?)"),
                                    {QString(256, 'd')}));
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            later->Execute(QStringLiteral("INSERT INTO URL_COPY (SOBREESCRIBIR) VALUES (40000)")));
        QCOMPARE(later->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY")).rowCount(), 0);
    }

    // The stored value is the fixed name whatever file was made.
    void storedNameIsAlwaysBdatos() {
        // The file takes the passed name with .mdb added, while the setting keeps the fixed name.
        schedule::create(QStringLiteral("Other"));
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Other.mdb"});
        QCOMPARE(storedSetting(), QStringLiteral("Bdatos.mdb"));
    }

    void needsCreation_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<QString>("name");
        // The name read back is trimmed, and a blank one becomes empty. Creation is needed unless
        // that name is a file present in the folder: in "other name", Bdatos.mdb exists but
        // Otra.mdb does not. A refused name is returned as stored.
        QTest::newRow("nothing") << "" << false << true << "";
        QTest::newRow("file but no setting") << "" << true << true << "";
        QTest::newRow("blank setting") << "   " << true << true << "";
        QTest::newRow("setting but no file") << "Bdatos.mdb" << false << true << "Bdatos.mdb";
        QTest::newRow("both") << "Bdatos.mdb" << true << false << "Bdatos.mdb";
        QTest::newRow("setting with blanks") << "  Bdatos.mdb  " << true << false << "Bdatos.mdb";
        QTest::newRow("other name") << "Otra.mdb" << true << true << "Otra.mdb";
        QTest::newRow("refused name") << "Bd|atos.mdb" << true << true << "Bd|atos.mdb";
    }
    void needsCreation() {
        QFETCH(QString, setting);
        QFETCH(bool, fileThere);
        QFETCH(bool, needed);
        QFETCH(QString, name);
        // An empty setting column stores nothing, so those rows leave the key absent, unlike the
        // blank-setting row.
        if (!setting.isEmpty()) storeSetting(setting);
        if (fileThere) earlierSchedule(QStringLiteral("Bdatos.mdb"));
        QCOMPARE(schedule::storedName(), name);
        QCOMPARE(schedule::needsCreation(), needed);
    }

    // The name is looked up in the working folder of the moment.
    void anotherWorkingFolderNeedsItsOwnFile() {
        schedule::create(QStringLiteral("Bdatos"));
        QVERIFY(!schedule::needsCreation());
        // freshWorkDir moves the working folder, so the same stored name now points at a missing
        // file. open throws, and create makes a second schedule there while the first stays where
        // it was.
        const QString other = sandbox::freshWorkDir();
        QVERIFY(schedule::needsCreation());
        QVERIFY_THROWS_EXCEPTION(DbError, schedule::open());
        schedule::create(QStringLiteral("Bdatos"));
        QCOMPARE(sandbox::entriesOf(other), QStringList{"Bdatos.mdb"});
        QVERIFY(QFileInfo(work_ + "/Bdatos.mdb").isFile());
    }

    void openNeedsAStoredName() {
        earlierSchedule(QStringLiteral("Bdatos.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, schedule::open());
        // The stored name is trimmed before opening, and the row from earlierSchedule is found.
        storeSetting(QStringLiteral(" Bdatos.mdb "));
        QCOMPARE(
            schedule::open()->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY")).rowCount(),
            1);
    }

    // A schedule left by an earlier run is used as it is: same bytes, same rows.
    void existingScheduleIsAdoptedUntouched() {
        earlierSchedule(QStringLiteral("Bdatos.mdb"));
        const QByteArray before = sandbox::readBytes(work_ + "/Bdatos.mdb");
        auto db = schedule::create(QStringLiteral("Bdatos"));
        QCOMPARE(storedSetting(), QStringLiteral("Bdatos.mdb"));
        Recordset rows = db->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY"));
        QCOMPARE(rows.rowCount(), 1);
        // Column names are matched without regard to case: "Origen" and "hora" read ORIGEN and
        // HORA.
        QCOMPARE(rows.text("Origen"), QStringLiteral("http://h/g.htm"));
        QCOMPARE(rows.text("hora"), QStringLiteral("0813"));
        // The database is closed before the bytes are read, so the comparison sees the file after
        // everything create did. The folder holding only Bdatos.mdb shows nothing was left beside
        // it.
        db.reset();
        QCOMPARE(sandbox::readBytes(work_ + "/Bdatos.mdb"), before);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
    }

    void databaseWithoutTheTableGetsIt() {
        {
            // The scope closes this database before create opens the same file.
            auto db = Database::CreateDatabase(QStringLiteral("Bdatos.mdb"));
            db->Execute(QStringLiteral("CREATE TABLE NOTES (TXT TEXT)"));
            db->Execute(QStringLiteral("INSERT INTO NOTES VALUES ('keep me')"));
        }
        auto db = schedule::create(QStringLiteral("Bdatos"));
        QCOMPARE(columnsOf(*db), kColumns);
        // create adds URL_COPY beside the existing table and keeps that table's row.
        QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT TXT FROM NOTES")).text("TXT"), "keep me");
        QCOMPARE(storedSetting(), QStringLiteral("Bdatos.mdb"));
        QVERIFY(!schedule::needsCreation());
    }

    // An empty file is what a creation cut short leaves: it becomes the schedule.
    void emptyFileFromAnEarlierFailureBecomesTheSchedule() {
        sandbox::writeBytes(work_ + "/Bdatos.mdb", QByteArray());
        auto db = schedule::create(QStringLiteral("Bdatos"));
        QCOMPARE(columnsOf(*db), kColumns);
        QCOMPARE(storedSetting(), QStringLiteral("Bdatos.mdb"));
    }

    void fileThatIsNotADatabaseIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random;
        quint32 seed = 99;
        // A fixed seed and a linear congruential step give the same 3000 bytes on every run,
        // keeping the top byte of each state.
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            random.append(char(seed >> 24));
        }
        QTest::newRow("random bytes") << random;
        QTest::newRow("text") << QByteArray("ORIGEN;DESTINO\r\nhttp://h/;C:\\x\r\n");
        QTest::newRow("one byte") << QByteArray("x");
    }
    void fileThatIsNotADatabaseIsLeftAlone() {
        QFETCH(QByteArray, bytes);
        // An empty value is stored first, so the later check shows create failed before writing
        // the name.
        storeSetting(QString());
        sandbox::writeBytes(work_ + "/Bdatos.mdb", bytes);
        QVERIFY_THROWS_EXCEPTION(DbError, schedule::create(QStringLiteral("Bdatos")));
        // The file keeps its bytes and nothing else appears in the folder: create neither rewrites
        // nor replaces what it cannot read.
        QCOMPARE(sandbox::readBytes(work_ + "/Bdatos.mdb"), bytes);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
        QCOMPARE(storedSetting(), QString());
        QVERIFY(schedule::needsCreation());
    }

    void folderWithTheNameIsLeftAlone() {
        QDir().mkdir(work_ + "/Bdatos.mdb");
        QVERIFY_THROWS_EXCEPTION(DbError, schedule::create(QStringLiteral("Bdatos")));
        QVERIFY(QFileInfo(work_ + "/Bdatos.mdb").isDir());
        QVERIFY(!QFileInfo::exists(sandbox::settingsFile()));
    }

    void readOnlyWorkingFolderWritesNothing() {
        QFile::setPermissions(work_, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther);
        {
            sandbox::ModesEnforced modes;
            // Where file modes do not stop this process from writing, the case cannot fail, so it
            // is skipped.
            if (!modes.active()) QSKIP("file modes do not bind this process");
            QVERIFY_THROWS_EXCEPTION(DbError, schedule::create(QStringLiteral("Bdatos")));
        }
        // The owner gets write access back before the checks. The empty folder and the missing
        // settings file then show create wrote nothing.
        QFile::setPermissions(
            work_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
        QVERIFY(!QFileInfo::exists(sandbox::settingsFile()));
        QVERIFY(schedule::needsCreation());
    }

    // The statements on rows: what goes in comes back whole, quotes included;
    // a change or a removal names its row by the address exactly and says how
    // many rows it touched; the rows of each day of the week.
    void statementsOnRows() {
        auto db = schedule::create(QStringLiteral("Bdatos"));
        // make takes the address, the target, seven day flags from Monday to Sunday, the hours and
        // the overwrite flag. "1000001" puts this row on Monday and Sunday, and the row below,
        // given no overwrite value, reads back "0".
        const schedule::Row quoted = schedulerows::make("http://h/it's \"here\".htm",
                                                        "C:\\a'b.htm", "1000001", "0813", 1);
        const schedule::Row friday = schedulerows::make("http://h/f.htm", "f.htm", "0000100", "13");
        schedule::insert(*db, quoted);
        schedule::insert(*db, friday);
        QCOMPARE(schedule::all(*db), (QList<schedule::Row>{quoted, friday}));
        QCOMPARE(schedule::find(*db, quoted.origen), std::optional<schedule::Row>(quoted));
        // Lookup by address is exact, case included, so "f.HTM" finds nothing.
        QCOMPARE(schedule::find(*db, "http://h/f.HTM"), std::nullopt);

        // Sunday is 1, Monday 2 ... Saturday 7; the row is on Monday and Sunday,
        // friday on Friday alone. A day's rows come one at a time: every row's
        // hours are seen, only the wanted rows are read whole.
        const auto onDay = [&db](int weekday, bool wantAll) {
            QStringList hours;
            QList<schedule::RoundRow> taken;
            schedule::forEachOnDay(
                *db, weekday,
                [&](const QString& hora) {
                    hours << hora;
                    return wantAll;
                },
                [&](schedule::RoundRow&& row) { taken << row; });
            return std::pair{hours, taken};
        };
        const schedule::RoundRow quotedRow{quoted.origen, quoted.destino, "1", "0813"};
        const schedule::RoundRow fridayRow{friday.origen, friday.destino, "0", "13"};
        // The list is indexed by weekday minus one. Sunday and Monday give the quoted row, Friday
        // (number 6) gives the friday row, and the other days give none.
        const QList<QList<schedule::RoundRow>> byDay{{quotedRow}, {quotedRow}, {}, {},
                                                     {},          {fridayRow}, {}};
        for (int weekday = 1; weekday <= 7; ++weekday) {
            const auto [hours, taken] = onDay(weekday, true);
            QCOMPARE(taken, byDay[weekday - 1]);
            // With every row wanted, the hour callback runs once per row handed over, so rows off
            // that day never reach it.
            QCOMPARE(hours.size(), taken.size());
        }
        // Refusing every row on Friday still shows its hours "13" but hands no row over.
        QCOMPARE(onDay(6, false), std::pair(QStringList{"13"}, QList<schedule::RoundRow>{}));

        schedule::Row changed = friday;
        changed.destino = "g.htm";
        changed.hora = "0113";
        // update and remove return the number of rows they touched: 0 when no row has that
        // address, and 0 for a second remove of the same row.
        QCOMPARE(schedule::update(*db, "http://h/f.htm", changed), 1);
        QCOMPARE(schedule::update(*db, "http://h/gone.htm", changed), 0);
        QCOMPARE(schedule::find(*db, friday.origen), std::optional<schedule::Row>(changed));
        QCOMPARE(schedule::remove(*db, quoted.origen), 1);
        QCOMPARE(schedule::remove(*db, quoted.origen), 0);
        // Each line reads address|target|days|overwrite|hours, so the remaining row shows the
        // changed target and hours with its day flags kept.
        QCOMPARE(schedulerows::lines(*db), QStringList{"http://h/f.htm|g.htm|0000100|0|0113"});
    }

    // A stored target is used without the blanks at its end; nothing else of
    // it changes.
    void withoutTrailingBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("used");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("none to cut") << "C:\\a\\b.htm" << "C:\\a\\b.htm";
        QTest::newRow("trailing blanks") << "C:\\a\\b.htm   " << "C:\\a\\b.htm";
        QTest::newRow("leading and inner blanks stay")
            << "  C:\\my files\\b.htm " << "  C:\\my files\\b.htm";
        // Only the space character counts as a blank. A tab or a no-break space ends the cut, so
        // "b.htm \t " loses just its last space.
        QTest::newRow("a tab at the end stays") << "b.htm\t" << "b.htm\t";
        QTest::newRow("blanks before a tab stay") << "b.htm \t " << "b.htm \t";
        QTest::newRow("a no-break space stays") << QString::fromUtf8("b.htm\u00a0 ")
                                                << QString::fromUtf8("b.htm\u00a0");
    }
    void withoutTrailingBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, used);
        QCOMPARE(schedule::withoutTrailingBlanks(text), used);
    }

private:
    // The working folder made by init for the current test.
    QString work_;
};

KAVO_TEST_CORE_MAIN(TestSchedule)
#include "tst_schedule.moc"
