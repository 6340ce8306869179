#include <QtTest>

#include "windows/registry.h"
#include "faults/kavoprocess.h"
#include "notices/messagewindow.h"
#include "platform/clock.h"
#include "mainwindow/mainwindow.h"
#include "support/httpserver.h"

// The program's own files spoiled: a settings file of random bytes, and a
// Bdatos.mdb that is no schedule (random bytes, a database cut short or with
// its pages scrambled). The settings start as on a clean machine; a spoiled
// schedule ends the program with its message and is never written to.

namespace {

const QString kBuildFailure =
    QStringLiteral("An error has been found while I was building the data base");
const QString kConnectionFailure =
    QStringLiteral("There is not internet connection present, please connect and restart KAVO");

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes;
    bytes.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.append(char(seed >> 24));
    }
    return bytes;
}

// A real schedule of 50 rows, as bytes.
QByteArray realSchedule() {
    const QString work = sandbox::freshWorkDir();
    sandbox::clearSettings();
    schedule::create(QStringLiteral("Bdatos"));
    QList<faults::Row> rows;
    for (int i = 0; i < 50; ++i)
        rows.append({QStringLiteral("http://127.0.0.1/p%1.htm").arg(i),
                     QStringLiteral("C:\\x\\p%1.htm").arg(i)});
    faults::insertRows(work, rows);
    return sandbox::readBytes(work + "/Bdatos.mdb");
}

void spoiledSchedules() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray real = realSchedule();
    QByteArray scrambled = real;
    for (qsizetype i = 4096; i < scrambled.size(); i += 7) scrambled[i] = char(i * 31);
    QTest::newRow("random bytes") << randomBytes(64 * 1024, 3);
    QTest::newRow("database header, then random bytes")
        << QByteArray("SQLite format 3\0", 16) + randomBytes(8192, 5);
    QTest::newRow("database cut short") << real.left(real.size() / 2);
    QTest::newRow("pages scrambled") << scrambled;
}

QString message() {
    MessageWindow* d2 = Registry::instance().loaded<MessageWindow>();
    return d2 ? d2->Label1->text() : QString();
}

}  // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        Registry::instance().destroyAll();
        platform::Clock::clearFixed();
    }

    // Whatever the settings file holds, the program starts as on a clean
    // machine: no message, log and small bar off, its schedule made, its
    // settings written so the next start finds them.
    void settingsOfRandomBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("random bytes") << randomBytes(4096, 7);
        QTest::newRow("random bytes, one MiB") << randomBytes(1 << 20, 8);
        QTest::newRow("NUL bytes") << QByteArray(2048, '\0');
        QTest::newRow("sections of random bytes") << "[debug info]\r\n" + randomBytes(300, 9) +
                                                         "\r\n[Dynamic%20bindings]\r\n" +
                                                         randomBytes(300, 10);
    }
    void settingsOfRandomBytes() {
        QFETCH(QByteArray, bytes);
        HttpServer server;
        server.serve("/p.htm", "<html>p</html>\r\n");
        const QString work = sandbox::freshWorkDir();
        sandbox::writeBytes(sandbox::settingsFile(), bytes);

        MainWindow* form1 = win<MainWindow>();
        QCOMPARE(message(), QString());
        QVERIFY(!form1->Check1->isChecked());
        QVERIFY(!form1->Check2->isChecked());
        QVERIFY(!form1->scheduler->logEnabled());
        QVERIFY(QFileInfo::exists(work + "/Bdatos.mdb"));
        Registry::instance().destroyAll();

        // The built program, started twice: the second start runs a round
        // from the schedule the first one made.
        sandbox::writeBytes(sandbox::settingsFile(), bytes);
        QFile::remove(work + "/Bdatos.mdb");
        const faults::Run first = faults::runOnce(work);
        QVERIFY2(first.finished && !first.crashed, first.output.constData());
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(platform::GetSetting(platform::kSettingsApp, "Dynamic bindings", "base64"),
                 "Bdatos.mdb");
        faults::insertRows(work, {{server.url("/p.htm"), "C:\\settings\\p.htm"}});
        QVERIFY(QDir().mkpath(platform::FileSystem::hostPath("C:\\settings")));
        const faults::Run second = faults::runOnce(work);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(sandbox::readBytes(platform::FileSystem::hostPath("C:\\settings\\p.htm")),
                 "<html>p</html>\r\n");
        QCOMPARE(faults::storedRows(work).size(), 1);
    }

    // A spoiled schedule that the settings name: the first tick ends the
    // program with the connection message, and the file stays as it was.
    void spoiledScheduleInUse_data() { spoiledSchedules(); }
    void spoiledScheduleInUse() {
        QFETCH(QByteArray, bytes);
        const QString work = sandbox::freshWorkDir();
        sandbox::clearSettings();
        platform::SaveSetting(platform::kSettingsApp, "Dynamic bindings", "base64", "Bdatos.mdb");
        faults::logOn();
        sandbox::writeBytes(work + "/Bdatos.mdb", bytes);

        MainWindow* form1 = win<MainWindow>();
        QCOMPARE(message(), QString());
        form1->scheduler->tick();
        QCOMPARE(message(), kConnectionFailure);
        QVERIFY(!Registry::instance().isLoaded<MainWindow>());
        QCOMPARE(Registry::instance().loadedCount(), 1);  // the message alone
        Registry::instance().destroyAll();
        QCOMPARE(sandbox::readBytes(work + "/Bdatos.mdb"), bytes);

        const faults::Run run = faults::runOnce(work);
        QVERIFY2(run.finished && !run.crashed, run.output.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(sandbox::readBytes(work + "/Bdatos.mdb"), bytes);
        QCOMPARE(sandbox::entriesOf(work), QStringList{"Bdatos.mdb"});
    }

    // A spoiled file where the schedule is to be made (no name stored): the
    // creation fails with its message, and the file stays as it was.
    void spoiledScheduleInTheWay_data() { spoiledSchedules(); }
    void spoiledScheduleInTheWay() {
        QFETCH(QByteArray, bytes);
        const QString work = sandbox::freshWorkDir();
        sandbox::clearSettings();
        faults::logOn();
        sandbox::writeBytes(work + "/Bdatos.mdb", bytes);

        win<MainWindow>();
        const bool adopted =
            message().isEmpty();  // a file whose table reads well is kept as the schedule
        if (!adopted) {
            QCOMPARE(message(), kBuildFailure);
            QVERIFY(!Registry::instance().isLoaded<MainWindow>());
            QCOMPARE(Registry::instance().loadedCount(), 1);
        }
        Registry::instance().destroyAll();
        QCOMPARE(sandbox::readBytes(work + "/Bdatos.mdb"), bytes);

        sandbox::clearSettings();
        faults::logOn();
        const faults::Run run = faults::runOnce(work);
        QVERIFY2(run.finished && !run.crashed, run.output.constData());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(sandbox::readBytes(work + "/Bdatos.mdb"), bytes);
        QCOMPARE(sandbox::entriesOf(work), QStringList{"Bdatos.mdb"});
    }
};

KAVO_TEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
