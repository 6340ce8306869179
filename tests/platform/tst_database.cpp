#include <QtTest>

#include "platform/database.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

using platform::Database;
using platform::DbError;
using platform::FieldDef;
using platform::FieldType;
using platform::Recordset;

namespace {

// Two text columns limited to 255 and 100 characters and one integer column; limitsOfTheColumns
// shows the integer is held to the 16-bit range, so its size of 0 is not a length.
const QList<FieldDef> kFields{{QStringLiteral("ORIGEN"), FieldType::Text, 255},
                              {QStringLiteral("LUNES"), FieldType::Integer, 0},
                              {QStringLiteral("HORA"), FieldType::Text, 100}};

// Creates a new database under name in the working folder, holding the URL_COPY table; the caller
// owns the handle, and a temporary one closes its file when the statement ends.
std::unique_ptr<Database> freshTable(const QString& name = QStringLiteral("t.mdb")) {
    auto db = Database::CreateDatabase(name);
    db->CreateTable(QStringLiteral("URL_COPY"), kFields);
    return db;
}

// Counts rows through a recordset whose only field is named n.
qint64 rowCount(Database& db) {
    return db.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM URL_COPY"))
        .field("n")
        .toLongLong();
}

QString fileIn(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Gives each slot an empty working folder and makes it current, so bare names land there.
    void init() { work_ = sandbox::freshWorkDir(); }

    void createMakesAnEmptyDatabaseInTheWorkingFolder() {
        auto db = Database::CreateDatabase(QStringLiteral("Bdatos.mdb"));
        QVERIFY(QFileInfo(fileIn(work_, "Bdatos.mdb")).isFile());
        QVERIFY(!db->hasTable(QStringLiteral("URL_COPY")));
        // sqlite_master lists every table and index, so a count of 0 means the new file has no
        // schema at all.
        QCOMPARE(
            db->OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM sqlite_master")).text("n"),
            QStringLiteral("0"));
    }

    // Whatever already has the name is left exactly as it was.
    void createRefusesAnExistingName_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("database") << "database";
        QTest::newRow("other file") << "file";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("folder") << "folder";
    }
    // Each row puts something under Bdatos.mdb first; CreateDatabase must throw, the bytes and the
    // file-or-folder kind must stay the same, and no second entry such as a journal may appear.
    void createRefusesAnExistingName() {
        QFETCH(QString, kind);
        const QString host = fileIn(work_, "Bdatos.mdb");
        if (kind == "database") {
            freshTable(QStringLiteral("Bdatos.mdb"))
                ->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN) VALUES ('kept')"));
        } else if (kind == "file") {
            sandbox::writeBytes(host, "not a database\r\n");
        } else if (kind == "empty") {
            sandbox::writeBytes(host, QByteArray());
        } else {
            QDir().mkdir(host);
        }
        const QByteArray before = sandbox::readBytes(host);
        QVERIFY_THROWS_EXCEPTION(DbError, Database::CreateDatabase(QStringLiteral("Bdatos.mdb")));
        QCOMPARE(sandbox::readBytes(host), before);
        QCOMPARE(QFileInfo(host).isDir(), kind == "folder");
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
    }

    // A path whose folder is missing throws and creates neither the folder nor the file.
    void createInAMissingFolderFails() {
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Database::CreateDatabase(QStringLiteral("nofolder\\x.mdb")));
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
    }

    void openFailsForWhatIsNotADatabase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // what is written under the name first
        QTest::addColumn<bool>("folder");
        // 4096 pseudo-random bytes from a fixed seed, so this row has the same content on every
        // run.
        QByteArray random;
        quint32 seed = 12345;
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            random.append(char(seed >> 16));
        }
        // Nothing is written here, and OpenDatabase must not create the file.
        QTest::newRow("missing") << "Bdatos.mdb" << QByteArray() << false;
        QTest::newRow("random bytes") << "Bdatos.mdb" << random << false;
        QTest::newRow("short text") << "Bdatos.mdb" << QByteArray("hello") << false;
        QTest::newRow("one byte") << "Bdatos.mdb" << QByteArray("x") << false;
        QTest::newRow("html page")
            << "Bdatos.mdb" << QByteArray("<html><body>page</body></html>\r\n").repeated(50)
            << false;
        QTest::newRow("folder") << "Bdatos.mdb" << QByteArray() << true;
        // A name containing a question mark throws as well, and nothing is created under it.
        QTest::newRow("refused name") << "Bd?atos.mdb" << QByteArray() << false;
    }
    void openFailsForWhatIsNotADatabase() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        const QString host = fileIn(work_, name);
        if (folder) QDir().mkdir(host);
        // Empty bytes mean nothing is written, so the name stays missing or stays a folder.
        if (!bytes.isEmpty()) sandbox::writeBytes(host, bytes);
        const QStringList entries = sandbox::entriesOf(work_);
        QVERIFY_THROWS_EXCEPTION(DbError, Database::OpenDatabase(name));
        // For the rows that wrote nothing, this compares an empty read with empty bytes.
        QCOMPARE(sandbox::readBytes(host), bytes);
        QCOMPARE(sandbox::entriesOf(work_), entries);  // no journal or other file left behind
    }

    void openReportsSqliteMessage() {
        // The DbError text must carry SQLite's own reason, checked just below.
        sandbox::writeBytes(fileIn(work_, "Bdatos.mdb"), QByteArray(2048, 'x'));
        try {
            Database::OpenDatabase(QStringLiteral("Bdatos.mdb"));
            QFAIL("opened a file that is not a database");
        } catch (const DbError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("file is not a database"), e.what());
        }
    }

    // A bare name is looked up in the working folder of the moment.
    void bareNameFollowsTheWorkingFolder() {
        // The temporary handle closes when the statement ends, leaving one row in Bdatos.mdb.
        freshTable(QStringLiteral("Bdatos.mdb"))
            ->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN) VALUES ('here')"));
        const QString first = work_;
        // In another empty folder the bare name is missing, so opening throws; back in the first
        // folder the same name finds the row.
        sandbox::freshWorkDir();
        QVERIFY_THROWS_EXCEPTION(DbError, Database::OpenDatabase(QStringLiteral("Bdatos.mdb")));
        QDir::setCurrent(first);
        auto db = Database::OpenDatabase(QStringLiteral("Bdatos.mdb"));
        QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT ORIGEN FROM URL_COPY")).text("ORIGEN"),
                 QStringLiteral("here"));
    }

    void driveFormPathReachesTheHomeFolder() {
        // Created with a backslash drive form and opened with a lower-case drive and forward
        // slash; both reach the same file in the home folder.
        freshTable(QStringLiteral("C:\\sched.mdb"));
        QVERIFY(QFileInfo(sandbox::home() + "/sched.mdb").isFile());
        QVERIFY(Database::OpenDatabase(QStringLiteral("c:/sched.mdb"))->hasTable("URL_COPY"));
        // The home folder outlives each slot's working folder, so the file is removed here.
        QFile::remove(sandbox::home() + "/sched.mdb");
    }

    void tableHasTheColumnsInOrderWithoutDefaultsOrKeys() {
        auto db = freshTable();
        // table_info gives one row per column in declared order, with its type, NOT NULL flag,
        // default value and primary-key flag.
        Recordset info = db->OpenRecordset(QStringLiteral("PRAGMA table_info(URL_COPY)"));
        QStringList seen;
        for (; !info.atEnd(); info.MoveNext()) {
            seen << info.text("name") + ' ' + info.text("type");
            QCOMPARE(info.text("notnull"), QStringLiteral("0"));
            QVERIFY(info.field("dflt_value").isNull());
            QCOMPARE(info.text("pk"), QStringLiteral("0"));
        }
        QCOMPARE(seen, (QStringList{"ORIGEN TEXT", "LUNES INTEGER", "HORA TEXT"}));
        // index_list is empty, so the table has no index and no unique constraint.
        QVERIFY(db->OpenRecordset(QStringLiteral("PRAGMA index_list(URL_COPY)")).atEnd());
    }

    // Matching ignores case but is exact otherwise: neither a prefix nor a longer name is found.
    void hasTableIgnoresCase() {
        auto db = freshTable();
        QVERIFY(db->hasTable(QStringLiteral("URL_COPY")));
        QVERIFY(db->hasTable(QStringLiteral("url_copy")));
        QVERIFY(db->hasTable(QStringLiteral("Url_Copy")));
        QVERIFY(!db->hasTable(QStringLiteral("URL_COP")));
        QVERIFY(!db->hasTable(QStringLiteral("URL_COPY2")));
    }

    // Sizes and the 16-bit range are enforced: the statement fails and stores nothing.
    void limitsOfTheColumns_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ORIGEN 255") << "ORIGEN" << QVariant(QString(255, 'a')) << true;
        QTest::newRow("ORIGEN 256") << "ORIGEN" << QVariant(QString(256, 'a')) << false;
        // 255 non-ASCII characters are accepted, so the limit counts characters.
        QTest::newRow("ORIGEN 255 accented")
            << "ORIGEN" << QVariant(QString(255, QChar(0xF1))) << true;
        QTest::newRow("HORA 100") << "HORA" << QVariant(QString(100, '0')) << true;
        QTest::newRow("HORA 101") << "HORA" << QVariant(QString(101, '0')) << false;
        // LUNES holds -32768 to 32767; one past either end fails.
        QTest::newRow("LUNES 32767") << "LUNES" << QVariant(32767) << true;
        QTest::newRow("LUNES -32768") << "LUNES" << QVariant(-32768) << true;
        QTest::newRow("LUNES 32768") << "LUNES" << QVariant(32768) << false;
        QTest::newRow("LUNES 40000") << "LUNES" << QVariant(40000) << false;
        QTest::newRow("LUNES -40000") << "LUNES" << QVariant(-40000) << false;
        QTest::newRow("LUNES text") << "LUNES" << QVariant(QStringLiteral("abc")) << false;
        // Text made of digits is accepted and reads back as 1, while abc is refused.
        QTest::newRow("LUNES digits as text") << "LUNES" << QVariant(QStringLiteral("1")) << true;
    }
    void limitsOfTheColumns() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, stored);
        auto db = freshTable();
        // Only the column name goes into the SQL text; the value is bound to the question mark.
        const QString sql = QStringLiteral("INSERT INTO URL_COPY (%1) VALUES (?)").arg(column);
        if (stored) {
            QCOMPARE(db->Execute(sql, {value}), 1);
            QCOMPARE(db->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY")).text(column),
                     value.toString());
        } else {
            try {
                db->Execute(sql, {value});
                QFAIL("the statement stored a value out of range");
            } catch (const DbError& e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains("CHECK constraint failed"), e.what());
            }
            // The failed insert leaves no row behind.
            QCOMPARE(rowCount(*db), 0);
        }
    }

    // User text is data: it is stored as typed and never changes the statement.
    void boundTextIsStoredAsTyped_data() {
        QTest::addColumn<QString>("text");
        // Spliced into the SQL, this text would drop the table; the hasTable check after the
        // insert shows it did not.
        QTest::newRow("injection") << "'); DROP TABLE URL_COPY;--";
        QTest::newRow("quotes") << "it's \"quoted\" ''twice''";
        QTest::newRow("question mark") << "http://h/p?id=3&x=?";
        QTest::newRow("accents") << QString::fromUtf8("C:\\descargas\\señal ñandú.htm");
        // An empty string is stored as empty text, not NULL, as the null check on the field shows.
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  padded  ";
    }
    void boundTextIsStoredAsTyped() {
        QFETCH(QString, text);
        auto db = freshTable();
        QCOMPARE(db->Execute(
                     QStringLiteral("INSERT INTO URL_COPY (ORIGEN, LUNES, HORA) VALUES (?, ?, ?)"),
                     {text, 1, QStringLiteral("08")}),
                 1);
        QVERIFY(db->hasTable(QStringLiteral("URL_COPY")));
        // Finding the row by binding the same text shows the stored value compares equal to what
        // was typed.
        Recordset rs =
            db->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY WHERE ORIGEN = ?"), {text});
        QVERIFY(!rs.atEnd());
        QCOMPARE(rs.text("ORIGEN"), text);
        QVERIFY(!rs.field("ORIGEN").isNull());
        rs.MoveNext();
        QVERIFY(rs.atEnd());
    }

    void valuesReadBackAsText() {
        auto db = freshTable();
        // First row: NULL, a 64-bit -5 and a text with a leading zero; second row: text, true and
        // NULL.
        db->Execute(QStringLiteral("INSERT INTO URL_COPY VALUES (?, ?, ?)"),
                    {QVariant(), qint64(-5), QStringLiteral("0813")});
        db->Execute(QStringLiteral("INSERT INTO URL_COPY VALUES (?, ?, ?)"),
                    {QStringLiteral("x"), true, QVariant()});
        Recordset rs = db->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY ORDER BY rowid"));
        // NULL reads as a null field and as an empty string through text.
        QVERIFY(rs.field("ORIGEN").isNull());
        QCOMPARE(rs.text("ORIGEN"), QString());
        QCOMPARE(rs.text("LUNES"), QStringLiteral("-5"));
        QCOMPARE(rs.field("LUNES").toInt(), -5);
        // HORA is a TEXT column, so the leading zero of 0813 is kept.
        QCOMPARE(rs.text("HORA"), QStringLiteral("0813"));
        rs.MoveNext();
        // The bool true is stored and read back as 1.
        QCOMPARE(rs.text("LUNES"), QStringLiteral("1"));
        QCOMPARE(rs.text("HORA"), QString());
    }

    void fieldsByAnyCase() {
        auto db = freshTable();
        db->Execute(QStringLiteral("INSERT INTO URL_COPY VALUES ('a', 1, '08')"));
        Recordset rs =
            db->OpenRecordset(QStringLiteral("select origen, Lunes, hora from url_copy"));
        // Field lookup ignores case, even though the SQL named the columns in lower and mixed
        // case.
        for (const char* name : {"ORIGEN", "origen", "Origen", "oRiGeN"})
            QCOMPARE(rs.text(name), "a");
        QCOMPARE(rs.field("LUNES").toInt(), 1);
        QCOMPARE(rs.text("HORA"), "08");
        // A name that is not a column of the row throws, even one that only adds a letter.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.field("DESTINO"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.text("ORIGENX"));
        rs.MoveNext();
        QVERIFY(rs.atEnd());
        // Past the last row, reading a field or moving on throws.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.text("ORIGEN"));
        QVERIFY_THROWS_EXCEPTION(DbError, rs.MoveNext());
    }

    void executeCountsTheRowsItChanged() {
        auto db = freshTable();
        for (const char* origen : {"a", "a", "b"})
            QCOMPARE(
                db->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN, LUNES) VALUES (?, 0)"),
                            {QString::fromLatin1(origen)}),
                1);
        // Two of the three rows have ORIGEN a, so the update counts 2; SQL column names ignore
        // case, so Origen matches.
        QCOMPARE(
            db->Execute(QStringLiteral("UPDATE URL_COPY SET LUNES = 1 WHERE Origen = ?"), {"a"}),
            2);
        QCOMPARE(
            db->Execute(QStringLiteral("UPDATE URL_COPY SET LUNES = 1 WHERE Origen = ?"), {"zz"}),
            0);
        QCOMPARE(db->Execute(QStringLiteral("DELETE FROM URL_COPY WHERE origen = ?"), {"a"}), 2);
        QCOMPARE(rowCount(*db), 1);
        // A statement that changes no rows, such as CREATE TABLE, counts 0.
        QCOMPARE(db->Execute(QStringLiteral("CREATE TABLE OTHER (X TEXT)")), 0);
    }

    void badStatementsFailWithoutEffect_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("syntax") << "INSERT INTO URL_COPY VALUE ('a')" << QVariantList{};
        QTest::newRow("unknown table")
            << "INSERT INTO URL_COPYX (ORIGEN) VALUES ('a')" << QVariantList{};
        QTest::newRow("unknown column")
            << "INSERT INTO URL_COPY (ORIGENX) VALUES ('a')" << QVariantList{};
        // A second statement is refused as a whole: a row count of 0 afterwards shows the INSERT
        // before the semicolon did not run either.
        QTest::newRow("second statement")
            << "INSERT INTO URL_COPY (ORIGEN) VALUES ('a'); DROP TABLE URL_COPY" << QVariantList{};
        QTest::newRow("too few parameters")
            << "INSERT INTO URL_COPY (ORIGEN, HORA) VALUES (?, ?)" << QVariantList{"a"};
        QTest::newRow("too many parameters")
            << "INSERT INTO URL_COPY (ORIGEN) VALUES (?)" << QVariantList{"a", "b"};
        // A blank statement is an error, not a no-op.
        QTest::newRow("empty") << "  " << QVariantList{};
    }
    void badStatementsFailWithoutEffect() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        auto db = freshTable();
        QVERIFY_THROWS_EXCEPTION(DbError, db->Execute(sql, params));
        // The same text also fails through OpenRecordset.
        QVERIFY_THROWS_EXCEPTION(DbError, db->OpenRecordset(sql, params));
        QVERIFY(db->hasTable(QStringLiteral("URL_COPY")));
        QCOMPARE(rowCount(*db), 0);
    }

    void trailingSemicolonAndCommentAreOneStatement() {
        auto db = freshTable();
        // A trailing semicolon and a line comment do not count as a second statement, unlike the
        // second statement row of badStatementsFailWithoutEffect.
        QCOMPARE(db->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN) VALUES (?); -- done\n"),
                             {"a"}),
                 1);
        QCOMPARE(rowCount(*db), 1);
    }

    // A recordset kept open (the scheduler keeps one for a whole round) must
    // not stop another window from saving.
    void snapshotDoesNotBlockAWriter() {
        auto reader = freshTable();
        for (int i = 0; i < 3; ++i)
            reader->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN) VALUES (?)"),
                            {QString::number(i)});
        Recordset due = reader->OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY"));
        due.MoveNext();  // part way through, as in a round

        // A second handle on the same file writes while the reader's recordset is still open and
        // part way through.
        auto writer = Database::OpenDatabase(QStringLiteral("t.mdb"));
        QCOMPARE(writer->Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN) VALUES ('new')")),
                 1);
        QCOMPARE(writer->Execute(QStringLiteral("DELETE FROM URL_COPY WHERE ORIGEN = '2'")), 1);

        QCOMPARE(due.rowCount(), 3);  // the snapshot keeps what it read
        QCOMPARE(due.text("ORIGEN"), "1");
        due.MoveNext();
        QCOMPARE(due.text("ORIGEN"), "2");
        // Three rows at the start, one added and one removed: a new query through the reader sees
        // 3 again, namely 0, 1 and new.
        QCOMPARE(
            reader->OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM URL_COPY")).text("n"),
            "3");
        // A third handle also sees the writer's row, so the write was committed.
        QCOMPARE(
            Database::OpenDatabase(QStringLiteral("t.mdb"))
                ->OpenRecordset(QStringLiteral("SELECT ORIGEN FROM URL_COPY WHERE ORIGEN = 'new'"))
                .rowCount(),
            1);
    }

    void handleIsClosedWithTheObject() {
        const QString host = fileIn(work_, "t.mdb");
        {
            auto db = freshTable();
            // Each open Database holds one descriptor on the file.
            QCOMPARE(sandbox::openDescriptorsTo(host), 1);
            auto again = Database::OpenDatabase(QStringLiteral("t.mdb"));
            QCOMPARE(sandbox::openDescriptorsTo(host), 2);
        }
        // Leaving the block destroys both handles, and their descriptors close with them.
        QCOMPARE(sandbox::openDescriptorsTo(host), 0);
        sandbox::writeBytes(fileIn(work_, "bad.mdb"), QByteArray(1024, 'z'));
        QVERIFY_THROWS_EXCEPTION(DbError, Database::OpenDatabase(QStringLiteral("bad.mdb")));
        // A failed open leaves no descriptor on the rejected file.
        QCOMPARE(sandbox::openDescriptorsTo(fileIn(work_, "bad.mdb")), 0);
    }

private:
    // Path of the current slot's working folder, set by init.
    QString work_;
};

KAVO_TEST_CORE_MAIN(TestDatabase)
#include "tst_database.moc"
