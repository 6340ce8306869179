/*
 * Tests of the main window's start-up and its controls. Each test gets a fresh working folder and
 * cleared settings from init, obtains windows through win, and has every registered window
 * destroyed by cleanup. The start-up tests check whether Bdatos.mdb is created, adopted or
 * refused, depending on what the working folder and the stored name hold, and that a refusal
 * leaves only the message window loaded. The checkbox tests store a value, load the form, click
 * the box, and then compare the box, the stored setting and the text that shownMessage reports.
 * The remaining tests cover the buttons, minimising, hiding on close, unloading the windows that
 * depend on the form, and the layout.
 */
#include <QtTest>
#include <optional>

#include "controls/twips.h"
#include "dropbar/dropbar.h"
#include "entry/newgallerywindow.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "notices/quickhelp.h"
#include "platform/autostart.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindow_fixture.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"
#include "windows/registry.h"

using namespace mainwindowtest;

namespace {

// Text the message window shows when the schedule database cannot be built or adopted. Both the
// refused-file case and the read-only folder case expect it.
const QString kBuildError =
    QStringLiteral("An error has been found while I was building the data base");

// Returns the label text only while a message window is both loaded and visible; otherwise it
// returns a null string, so comparing with QString() asserts that no message is shown.
QString shownMessage() {
    MessageWindow* d = Registry::instance().loaded<MessageWindow>();
    return d && d->isVisible() ? d->Label1->text() : QString();
}

// Every window but the message window is gone once the deferred unloads ran.
void verifyOnlyTheMessageIsLeft() {
    // Windows whose deletion was deferred are destroyed here, so the registry checks below see the
    // state after those deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Registry::instance().isLoaded<MainWindow>());
    QVERIFY(!Registry::instance().isLoaded<DropBar>());
    // Exactly one window may remain, and the next check requires that window to be the message
    // window.
    QCOMPARE(Registry::instance().loadedCount(), 1);
    QVERIFY(Registry::instance().isLoaded<MessageWindow>());
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own working folder (kept in work_) and empty settings, so stored names
    // and debug keys from an earlier test cannot change how the form loads.
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
    }
    // Destroying every registered window means the next test's win calls start with nothing
    // loaded.
    void cleanup() { Registry::instance().destroyAll(); }

    // A clean start loads the form hidden and creates only Bdatos.mdb, with the URL_COPY columns
    // in kColumns order. It stores that name, leaves both boxes clear and leaves the log off.
    void firstStartOnACleanMachine() {
        MainWindow* form = win<MainWindow>();
        QVERIFY(!form->isVisible());
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
        QCOMPARE(columnsOf(work_ + "/Bdatos.mdb"), kColumns);
        QCOMPARE(storedName(), QStringLiteral("Bdatos.mdb"));
        QVERIFY(!schedule::needsCreation());
        QCOMPARE(shownMessage(), QString());
        QVERIFY(!form->Check1->isChecked());
        QVERIFY(!form->Check2->isChecked());
        QVERIFY(!form->scheduler->logEnabled());
        // Nothing is shown before the first tick; the bar keeps its full size.
        QVERIFY(!Registry::instance().isLoaded<DropBar>());
        QVERIFY(form->scheduler->isTicking());
        // The scheduler's tick period is a constant of 5000 ms, separate from Timer2's 1000 ms
        // interval checked below.
        QCOMPARE(engine::Scheduler::kTickMs, 5000);
        QVERIFY(form->Timer2->isActive());
        QCOMPARE(form->Timer2->interval(), 1000);
        // The first-tick flag, the round state and the received kilobytes all start at their zero
        // values.
        QVERIFY(!form->first_tick_done);
        QVERIFY(!form->scheduler->roundRunning());
        QCOMPARE(form->last_received_kb, qint64(0));
    }

    // Started in a folder whose own name Windows would refuse: the folder is
    // taken as it is, and the schedule is made and read there.
    void startsInAWorkingFolderWithAnyName_data() {
        // The rows use characters that Windows refuses in folder names, so the folder has to be
        // created through mkpath.
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << "start:here";
        QTest::newRow("pipe and question mark") << "what|now?";
        QTest::newRow("quotes and angle brackets") << "\"<kavo>\"";
    }
    void startsInAWorkingFolderWithAnyName() {
        QFETCH(QString, name);
        const QString odd = work_ + "/" + name;
        // The current directory is moved into the odd-named folder before the load, so the
        // relative name "Bdatos.mdb" used below resolves inside it.
        QVERIFY(QDir().mkpath(odd));
        QVERIFY(QDir::setCurrent(odd));
        MainWindow* form = win<MainWindow>();
        QCOMPARE(shownMessage(), QString());
        QCOMPARE(Registry::instance().loaded<MainWindow>(), form);
        QVERIFY(!schedule::needsCreation());
        QCOMPARE(sandbox::entriesOf(odd), QStringList{"Bdatos.mdb"});
        QCOMPARE(columnsOf("Bdatos.mdb"), kColumns);
        // The new schedule table starts with no rows.
        QCOMPARE(schedule::open()->OpenRecordset("SELECT * FROM URL_COPY").rowCount(), 0);
    }

    // The stored name points at a file that does not exist, so the load creates the file under
    // that name with the full column set and shows no message.
    void missingFileUnderAStoredName() {
        platform::SaveSetting(schedule::kSettingsApp, schedule::kBindingsSection,
                              schedule::kNameKey, QStringLiteral("Bdatos.mdb"));
        win<MainWindow>();
        QCOMPARE(columnsOf(work_ + "/Bdatos.mdb"), kColumns);
        QCOMPARE(storedName(), QStringLiteral("Bdatos.mdb"));
        QCOMPARE(shownMessage(), QString());
    }

    void storedScheduleIsUsedAsItIs() {
        // The schedule and its row exist before the load. Comparing the file's bytes before and
        // after shows that the load writes nothing to a schedule that is already valid.
        schedule::create(QStringLiteral("Bdatos"));
        addRow("http://h/a.htm", "C:\\a.htm", "1111111", "10");
        const QByteArray before = sandbox::readBytes(work_ + "/Bdatos.mdb");
        win<MainWindow>();
        QCOMPARE(sandbox::readBytes(work_ + "/Bdatos.mdb"), before);
        QCOMPARE(shownMessage(), QString());
    }

    // A Bdatos.mdb already in the working folder while the stored name is
    // empty: a schedule is adopted as it is, a database gets the table, and
    // anything else is reported and left as it was.
    void existingFileWithoutAStoredName_data() {
        // existing chooses what is put into Bdatos.mdb; adopted says whether the load should take
        // it. An empty file is adopted, but a text file is refused.
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("schedule with a row") << "schedule" << true;
        QTest::newRow("database without the table") << "other table" << true;
        QTest::newRow("not a database") << "text" << false;
        QTest::newRow("empty file") << "empty" << true;
    }
    void existingFileWithoutAStoredName() {
        QFETCH(QString, existing);
        QFETCH(bool, adopted);
        const QString file = work_ + "/Bdatos.mdb";
        if (existing == "schedule") {
            auto db = platform::Database::CreateDatabase("Bdatos.mdb");
            db->CreateTable("URL_COPY", schedule::urlCopyFields());
            // The values follow kColumns order: the two texts, all seven day flags at 1,
            // SOBREESCRIBIR 0 and HORA '10'.
            db->Execute(
                "INSERT INTO URL_COPY VALUES ('http://h/a.htm', 'C:\\a.htm', 1, 1, 1, 1, "
                "1, 1, 1, 0, '10')");
        } else if (existing == "other table") {
            auto db = platform::Database::CreateDatabase("Bdatos.mdb");
            db->Execute("CREATE TABLE NOTES (T TEXT)");
            db->Execute("INSERT INTO NOTES VALUES ('kept')");
        } else if (existing == "text") {
            sandbox::writeBytes(file, "my notes, not a database\n");
        } else {
            // An empty QByteArray leaves a zero-length file.
            sandbox::writeBytes(file, QByteArray());
        }
        // These bytes are taken before the load so that the refused case can prove the file was
        // left exactly as it was.
        const QByteArray before = sandbox::readBytes(file);

        win<MainWindow>();
        // In the refused case the message is shown, the file's bytes are unchanged, no name is
        // stored and only the message window remains.
        if (!adopted) {
            QCOMPARE(shownMessage(), kBuildError);
            QCOMPARE(sandbox::readBytes(file), before);
            QCOMPARE(storedName(), QString());
            verifyOnlyTheMessageIsLeft();
            return;
        }
        QCOMPARE(shownMessage(), QString());
        QCOMPARE(storedName(), QStringLiteral("Bdatos.mdb"));
        QCOMPARE(columnsOf(file), kColumns);
        auto db = platform::Database::OpenDatabase("Bdatos.mdb");
        if (existing == "schedule") {
            QCOMPARE(db->OpenRecordset("SELECT * FROM URL_COPY").rowCount(), 1);
        } else if (existing == "other table") {
            // The NOTES row is still there, so the URL_COPY table was added next to the existing
            // contents.
            QCOMPARE(db->OpenRecordset("SELECT T FROM NOTES").text("T"), QStringLiteral("kept"));
        }
        // No other file appears next to Bdatos.mdb in the working folder.
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"Bdatos.mdb"});
    }

    // The folder keeps read and execute permission so it can still be listed, but it loses write
    // permission, so creating the schedule must fail.
    void readOnlyWorkingFolder() {
        win<DropBar>();  // a window that must go with the failure
        QFile::setPermissions(work_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        {
            // The form is loaded only while ModesEnforced is in scope. If file modes do not bind,
            // write permission is given back before skipping so the folder stays usable.
            sandbox::ModesEnforced modes;
            if (!modes.active()) {
                QFile::setPermissions(work_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner);
                QSKIP("file modes do not bind this process");
            }
            win<MainWindow>();
        }
        // Write permission is restored before the checks so that the folder can be listed and
        // later tests can use it.
        QFile::setPermissions(
            work_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(shownMessage(), kBuildError);
        // The failure leaves the folder empty and writes no settings file.
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
        QVERIFY(!QFileInfo::exists(sandbox::settingsFile()));
        verifyOnlyTheMessageIsLeft();
    }

    // A value counts as on only when it reads as the number 1.
    void settingsAtStart_data() {
        // A null string in log or small means the key is never written. logOn and smallOn are the
        // expected box states.
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("small");
        QTest::addColumn<bool>("logOn");
        QTest::addColumn<bool>("smallOn");
        QTest::newRow("absent") << QString() << QString() << false << false;
        QTest::newRow("log") << "1"
                             << "0" << true << false;
        QTest::newRow("small bar") << "0"
                                   << "1" << false << true;
        QTest::newRow("both") << "1"
                              << "1" << true << true;
        QTest::newRow("blanks and decimals") << " 1 "
                                             << "1.0" << true << true;
        QTest::newRow("words") << "yes"
                               << "on" << false << false;
        QTest::newRow("other numbers") << "2"
                                       << "-1" << false << false;
        QTest::newRow("empty") << ""
                               << "" << false << false;
    }
    void settingsAtStart() {
        QFETCH(QString, log);
        QFETCH(QString, small);
        QFETCH(bool, logOn);
        QFETCH(bool, smallOn);
        // isNull, not isEmpty, is the test here: the "empty" row still writes an empty string,
        // while the "absent" row writes nothing.
        if (!log.isNull()) setDebug("log", log);
        if (!small.isNull()) setDebug("minimizado", small);

        MainWindow* form = win<MainWindow>();
        QCOMPARE(form->Check1->isChecked(), logOn);
        QCOMPARE(form->scheduler->logEnabled(), logOn);
        QCOMPARE(form->Check2->isChecked(), smallOn);
        // The load's own ticks are not a user's: no message, nothing stored.
        QCOMPARE(shownMessage(), QString());
        QVERIFY(!form->ignore_log_click);
        QVERIFY(!form->ignore_bar_click);
        // The load leaves the stored strings exactly as written, including " 1 " with its blanks.
        QCOMPARE(debug("log"), log.isNull() ? QString() : log);
        QCOMPARE(debug("minimizado"), small.isNull() ? QString() : small);

        // The screen width is in twips. The rolled bar sits at the right edge: left is w minus
        // kStripWidth, top is 0, and its height is kRolledHeight.
        const qint64 w = twips::screenWidth();
        if (!smallOn) {
            QVERIFY(!Registry::instance().isLoaded<DropBar>());
            return;
        }
        DropBar* bar = Registry::instance().loaded<DropBar>();
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->geometryTw.left(), w - DropBar::kStripWidth);
        QCOMPARE(bar->geometryTw.top(), qint64(0));
        QCOMPARE(bar->geometryTw.width(), DropBar::kStripWidth);
        QCOMPARE(bar->geometryTw.height(), DropBar::kRolledHeight);
        QCOMPARE(bar->Label13->text(), QStringLiteral("3"));
        QCOMPARE(bar->label13Tw.top(), qint64(0));
        QCOMPARE(bar->Text2->text(), QStringLiteral("0"));
        QCOMPARE(bar->minimiza->text(), QStringLiteral("0"));
    }

    void toggles_data() {
        // box 1 is Check1 with key "log" and box 2 is Check2 with key "minimizado". atStart is the
        // value stored before the load, stored is the value after one click, and message is the
        // text that click shows.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("log on") << 1 << "0"
                                << "1"
                                << "KV events will be stored in downloads.log next time you run it";
        QTest::newRow("log off")
            << 1 << "1"
            << "0"
            << "KV events will stop being stored in downloads.log next time you run it";
        QTest::newRow("small bar on") << 2 << "0"
                                      << "1"
                                      << "KV bar will be minimized next time you run the App";
        QTest::newRow("small bar off") << 2 << "1"
                                       << "0"
                                       << "KV bar will be maximized next time you run the App";
    }
    void toggles() {
        QFETCH(int, box);
        QFETCH(QString, atStart);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        const QString key = box == 1 ? "log" : "minimizado";
        setDebug(key, atStart);
        MainWindow* form = win<MainWindow>();
        QCheckBox* check = box == 1 ? form->Check1 : form->Check2;
        QCOMPARE(check->isChecked(), atStart == "1");

        // One click flips the box, writes "1" or "0", and shows the message straight away.
        check->click();
        QCOMPARE(check->isChecked(), atStart != "1");
        QCOMPARE(debug(key), stored);
        QCOMPARE(shownMessage(), message);
        // The change counts from the next start: the running log stays as it was.
        QCOMPARE(form->scheduler->logEnabled(), box == 1 && atStart == "1");

        // After Image1 on the message window is clicked, a second click writes the starting value
        // back and shows a message again. For example, the "log on" row goes "0", then "1", then
        // "0".
        win<MessageWindow>()->Image1->click();
        check->click();
        QCOMPARE(debug(key), atStart);
        QVERIFY(!shownMessage().isEmpty());
    }

    // A settings file that cannot take the change: the message says so and the
    // box shows what is stored, which is what the next start reads.
    void settingThatCannotBeStored_data() {
        QTest::addColumn<int>("box");  // 1 APP LOG, 2 the small bar, 4 CATCH UP
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<bool>("readOnly");  // else a folder stands where the file goes
        // Three boxes with three rows each make nine rows; addRow fills the box name into %s.
        const QList<QPair<int, const char*>> boxes{{1, "log"}, {2, "small bar"}, {4, "catch-up"}};
        for (const auto& [box, name] : boxes) {
            QTest::addRow("%s, a folder in place of the file", name) << box << QString() << false;
            QTest::addRow("%s on, read-only file and folder", name) << box << "1" << true;
            QTest::addRow("%s off, read-only file and folder", name) << box << "0" << true;
        }
    }
    void settingThatCannotBeStored() {
        QFETCH(int, box);
        QFETCH(QString, atStart);
        QFETCH(bool, readOnly);
        // CATCH UP lives under "Options" as "CatchUp", while the other two boxes live under "debug
        // info".
        const QString section = box == 4 ? "Options" : "debug info";
        const QString key = box == 1 ? "log" : box == 2 ? "minimizado" : "CatchUp";
        const auto stored = [&] {
            return platform::GetSetting(schedule::kSettingsApp, section, key);
        };
        // When atStart is null nothing is stored beforehand, so the box starts clear.
        if (!atStart.isNull())
            QVERIFY(platform::SaveSetting(schedule::kSettingsApp, section, key, atStart));
        MainWindow* form = win<MainWindow>();
        QCheckBox* check = box == 1 ? form->Check1 : box == 2 ? form->Check2 : form->Check4;
        const bool on = atStart == "1";
        QCOMPARE(check->isChecked(), on);

        const QString file = sandbox::settingsFile();
        const QFileDevice::Permissions writable = QFile::permissions(sandbox::configHome());
        // The guard runs even when a check fails. It gives back the config folder's permissions,
        // makes the file writable, and removes a directory left at the file's path; rmdir removes
        // only an empty directory, so it does nothing to a regular file.
        auto restore = qScopeGuard([&] {
            QFile::setPermissions(sandbox::configHome(), writable);
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QDir().rmdir(file);
        });
        // The optional lets ModesEnforced be constructed only in the read-only branch, after the
        // permissions are dropped, and it stays alive until the test ends.
        std::optional<sandbox::ModesEnforced> modes;
        if (readOnly) {
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
            QVERIFY(QFile::setPermissions(sandbox::configHome(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            modes.emplace();
            if (!modes->active()) QSKIP("file modes do not bind this process");
        } else {
            // A directory now stands at the settings file's path, so no write can create the file.
            QFile::remove(file);
            QVERIFY(QDir().mkdir(file));
        }
        // Bytes are saved only in the read-only case, because in the directory case there is no
        // file to read.
        const QByteArray before = readOnly ? sandbox::readBytes(file) : QByteArray();

        check->click();
        QCOMPARE(shownMessage(), QStringLiteral("KV could not store this setting"));
        // The box shows the stored state again rather than the clicked one.
        QCOMPARE(check->isChecked(), on);
        QCOMPARE(stored(), readOnly ? atStart : QString());
        if (readOnly) QCOMPARE(sandbox::readBytes(file), before);
        // For CATCH UP, the scheduler keeps the value it had before the failed click.
        if (box == 4) QCOMPARE(form->scheduler->catchUpEnabled(), on);
    }

    // START AT LOGIN shows whether the autostart entry is there, and writes
    // or removes it at once.
    void startAtLoginBox_data() {
        // atStart says whether the autostart entry exists before the load; message is the text
        // expected after the click.
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("message");
        QTest::newRow("on") << false << "KV will start by itself every time you log in";
        QTest::newRow("off") << true << "KV will not start by itself when you log in";
    }
    void startAtLoginBox() {
        QFETCH(bool, atStart);
        QFETCH(QString, message);
        // Any entry left over is removed, so atStart alone decides whether one exists.
        QFile::remove(platform::autostartFile());
        if (atStart) QVERIFY(platform::setStartAtLogin(true));
        MainWindow* form = win<MainWindow>();
        QCOMPARE(form->Check3->isChecked(), atStart);
        QCOMPARE(shownMessage(), QString());

        // Started through kavo, the windowed program is told where kavo is:
        // that is what runs at login.
        qputenv(platform::kProgramVariable, "/opt/kavo 2/bin/kavo");
        // The guard unsets the variable even when a check fails, so later tests do not inherit it.
        auto unset = qScopeGuard([] { qunsetenv(platform::kProgramVariable); });
        form->Check3->click();
        QCOMPARE(form->Check3->isChecked(), !atStart);
        QCOMPARE(QFileInfo::exists(platform::autostartFile()), !atStart);
        // The Exec line quotes the path because it contains a space, and adds --data-folder.
        if (!atStart)
            QVERIFY(sandbox::readBytes(platform::autostartFile())
                        .contains("\nExec=\"/opt/kavo 2/bin/kavo\" --data-folder\n"));
        QCOMPARE(shownMessage(), message);
        // The entry is removed so that the next data row starts without one.
        QFile::remove(platform::autostartFile());
    }

    // An autostart folder that cannot be made: the box shows what is there.
    void startAtLoginThatCannotBeWritten() {
        // A regular file is written where the autostart folder would be, so that folder cannot be
        // created.
        const QString folder = QFileInfo(platform::autostartFile()).path();
        QDir(folder).removeRecursively();
        sandbox::writeBytes(folder, "a file where the folder goes");
        auto restore = qScopeGuard([&] { QFile::remove(folder); });
        MainWindow* form = win<MainWindow>();
        form->Check3->click();
        QVERIFY(!form->Check3->isChecked());
        QCOMPARE(shownMessage(), QStringLiteral("KV could not change its start at login"));
    }

    // CATCH UP: read at the load, stored in [Options] and in force from the next round.
    void catchUpBox_data() {
        // Like the other boxes, " 1.0 " reads as on, while the word "yes" does not.
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("off") << "0" << false;
        QTest::newRow("on") << "1" << true;
        QTest::newRow("blanks and decimals") << " 1.0 " << true;
        QTest::newRow("a word") << "yes" << false;
    }
    void catchUpBox() {
        QFETCH(QString, atStart);
        QFETCH(bool, on);
        const auto stored = [] {
            return platform::GetSetting(schedule::kSettingsApp, "Options", "CatchUp");
        };
        if (!atStart.isNull())
            platform::SaveSetting(schedule::kSettingsApp, "Options", "CatchUp", atStart);
        MainWindow* form = win<MainWindow>();
        QCOMPARE(form->Check4->isChecked(), on);
        QCOMPARE(form->scheduler->catchUpEnabled(), on);
        QCOMPARE(shownMessage(), QString());
        // The load does not rewrite the stored value; the test compares it with exactly what was
        // written.
        QCOMPARE(stored(), atStart.isNull() ? QString() : atStart);

        // The click changes the scheduler's value at once and stores "0" or "1" according to the
        // new state.
        form->Check4->click();
        QCOMPARE(form->scheduler->catchUpEnabled(), !on);
        QCOMPARE(stored(), on ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(shownMessage(),
                 on ? QStringLiteral("KV will not download what it missed while off any more")
                    : QStringLiteral("KV will download what it missed while off at the next hour"));
    }

    void addOpensTheEntryWindowWithTheHours() {
        MainWindow* form = win<MainWindow>();
        // The entry window's list gets 24 labels from "00:00" to "23:00"; arg with width 2 and
        // fill '0' pads single-digit hours.
        form->add->click();
        NewGalleryWindow* entry = Registry::instance().loaded<NewGalleryWindow>();
        QVERIFY(entry);
        QVERIFY(entry->isVisible());
        QStringList hours;
        for (int h = 0; h < 24; ++h) hours << QStringLiteral("%1:00").arg(h, 2, 10, QChar('0'));
        QCOMPARE(items(entry->List1), hours);
        // The list is not emptied first (the list keeps its labels in order).
        form->add->click();
        // A second click adds another 24 labels, for 48 in all, and the sorted form puts them in
        // pairs: "00:00", "00:00", "01:00", and so on.
        QStringList twice = hours + hours;
        twice.sort();
        QCOMPARE(items(entry->List1), twice);
    }

    void buttonsOpenTheirWindows() {
        MainWindow* form = win<MainWindow>();
        // Image5 opens the maintenance window and Image6 opens the quick help, and the main window
        // stays hidden.
        form->Image5->click();
        QVERIFY(Registry::instance().isLoaded<UpdateGalleryWindow>());
        QVERIFY(win<UpdateGalleryWindow>()->isVisible());
        form->Image6->click();
        QVERIFY(Registry::instance().isLoaded<QuickHelp>());
        QVERIFY(win<QuickHelp>()->isVisible());
        QVERIFY(!form->isVisible());
    }

    void sizeLabelClickMinimisesWithTheSpeed() {
        MainWindow* form = win<MainWindow>();
        form->show();
        // With speed_kb at 12, clicking Label10 minimises the form and sets its title to "KAVO 12
        // Kb/s".
        form->speed_kb = 12;
        QTest::mouseClick(form->Label10, Qt::LeftButton);
        QVERIFY(form->windowState() & Qt::WindowMinimized);
        QCOMPARE(form->windowTitle(), QStringLiteral("KAVO 12 Kb/s"));
    }

    void titleBarCloseOnlyHides() {
        MainWindow* form = win<MainWindow>();
        form->show();
        // The return value of close() is accepted either way; what counts is that the form is
        // hidden and the registry still holds the same object.
        QVERIFY(form->close() || !form->isVisible());
        QVERIFY(!form->isVisible());
        QVERIFY(Registry::instance().isLoaded<MainWindow>());
        QCOMPARE(Registry::instance().loaded<MainWindow>(), form);
    }

    void unloadTakesTheEntryAndMaintenanceWindows() {
        win<MainWindow>();
        win<NewGalleryWindow>();
        win<UpdateGalleryWindow>();
        win<QuickHelp>();
        // Unloading the main window also unloads the entry and maintenance windows, but the quick
        // help stays loaded.
        Registry::instance().unload<MainWindow>();
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QVERIFY(!Registry::instance().isLoaded<UpdateGalleryWindow>());
        QVERIFY(Registry::instance().isLoaded<QuickHelp>());
    }

    void layoutShowsEveryControl() {
        MainWindow* form = win<MainWindow>();
        form->show();
        // Waiting for the window to be exposed gives the controls their real geometry. Each
        // control's rectangle, mapped into form coordinates, must lie inside the form and have a
        // nonzero size, and objectName identifies any control that fails.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->Label7[0],    form->Label7[1],  form->Label7[2],    form->Label3,
                 form->Label4,       form->Label8,     form->Label9,       form->Label10,
                 form->Label12,      form->List1,      form->List2,        form->ProgressBar1,
                 form->ProgressBar2, form->Check1,     form->Check2,       form->Check3,
                 form->Check4,       form->loginlabel, form->catchuplabel, form->add,
                 form->Image5,       form->Image6}) {
            QVERIFY2(form->rect().contains(QRect(control->mapTo(form, QPoint()), control->size())),
                     qPrintable(control->objectName()));
            QVERIFY(control->width() > 0 && control->height() > 0);
        }
        QCOMPARE(form->List1->toolTip(), QStringLiteral("Lista de tareas ya tratadas"));
        QCOMPARE(form->List2->toolTip(),
                 QStringLiteral("Resultado de la descarga, correcto o incorrecto"));
        QCOMPARE(form->loglabel->text(), QStringLiteral(" APP LOG"));
        QCOMPARE(form->barralabel->text(), QStringLiteral(" SMALL BAR"));
        QCOMPARE(form->loginlabel->text(), QStringLiteral(" START AT LOGIN"));
        QCOMPARE(form->catchuplabel->text(), QStringLiteral(" CATCH UP"));
        QCOMPARE(form->Label7[0]->text(), QStringLiteral("STATUS:"));
    }

private:
    // Absolute path of this test's working folder, set anew by init.
    QString work_;
};

KAVO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
