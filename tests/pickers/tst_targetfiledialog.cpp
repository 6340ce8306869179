/*
 * Drives the target-file dialog through its widgets and checks what it shows and what its OK
 * button writes into both gallery windows. initTestCase builds one sandbox for all slots: C:
 * stands for the home folder, the Drives settings map D: to a real folder and N: to one never
 * created, and the working folder lies on Z:. Each slot gets its windows through win, and cleanup
 * destroys every registered window, so dialog state never carries from one slot to the next while
 * files on disk do. The helpers read list rows as trimmed text and read the message that is
 * showing, if any.
 */
#include <QDir>
#include <QtTest>

#include "windows/registry.h"
#include "entry/newgallerywindow.h"
#include "pickers/targetfiledialog.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

namespace {

QString home() { return sandbox::home(); }
// The folder the D: setting points at; initTestCase puts one file at its root and one in pics.
QString ddrive() { return sandbox::root() + "/ddrive"; }

// Row texts in list order, each trimmed, so comparisons ignore any spaces a list puts around a
// name.
QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row) result << list->item(row)->text().trimmed();
    return result;
}

// Returns the first row whose trimmed text equals name, or nullptr when none does; callers check
// for that before clicking.
QListWidgetItem* rowNamed(const QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().trimmed() == name) return list->item(row);
    return nullptr;
}

// What NewGalleryWindow and UpdateGalleryWindow do before showing the dialog.
TargetFileDialog* openAt(const QString& name, const QString& folder, const QString& drive) {
    TargetFileDialog* d = win<TargetFileDialog>();
    d->Text1->setText(name);
    d->Dir1->setPath(folder);
    d->Drive1->setDrive(drive);
    d->show();
    return d;
}

// Empty when no message window is loaded or it is hidden, so an empty result means no message is
// showing.
QString message() {
    MessageWindow* d = Registry::instance().loaded<MessageWindow>();
    return d && d->isVisible() ? d->Label1->text() : QString();
}

}  // namespace

// Each private slot is a test; a _data slot feeds rows to the slot of the same name, which runs
// once per row.
class TestTargetFileDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QDir().mkpath(ddrive() + "/pics");
        sandbox::writeBytes(ddrive() + "/d-root.htm", "d");
        sandbox::writeBytes(ddrive() + "/pics/p1.jpg", "1");
        // Maps drive letters for the dialog's drive list: D: to a folder with files, N: to a path
        // that is never created, so it behaves as a drive that cannot be read.
        platform::SaveSetting(platform::kSettingsApp, "Drives", "D", ddrive());
        platform::SaveSetting(platform::kSettingsApp, "Drives", "N",
                              sandbox::root() + "/unplugged");
        // C: is the home folder; the working folder lies on Z:.
        QDir().mkpath(home() + "/x/sub");
        // A hidden folder inside x; openerSetsTheLists expects it to be absent from the folder
        // tree.
        QDir().mkpath(home() + "/x/.hidden");
        sandbox::writeBytes(home() + "/x/b.htm", "b");
        sandbox::writeBytes(home() + "/x/A.htm", "a");
        sandbox::writeBytes(home() + "/x/sub/deep.htm", "deep");
        sandbox::writeBytes(home() + "/root.htm", "r");
        schedule::create("Bdatos");  // UpdateGalleryWindow reads its list when it loads
    }

    // Destroys every registered window, so each slot starts with nothing loaded;
    // okLoadsClosedWindowsHidden depends on this.
    void cleanup() { Registry::instance().destroyAll(); }

    void loadShowsTheRootOfTheWorkingDrive() {
        TargetFileDialog* d = win<TargetFileDialog>();
        // Loading the dialog does not show it.
        QVERIFY(!d->isVisible());
        QCOMPARE(d->windowTitle(), QString("  Folder dialog"));
        QCOMPARE(
            d->Label1->text(),
            QString("Select a file from the box or enter a new one, to be the download target"));
        // With no opener, the drive, the folder tree and the file list all start at the root of
        // Z:, the working drive.
        QCOMPARE(d->Drive1->Drive(), QString("Z:"));
        QCOMPARE(d->Dir1->Path(), QString("Z:\\"));
        QCOMPARE(d->File1->Path(), QString("Z:\\"));
        QStringList drives;
        for (int i = 0; i < d->Drive1->count(); ++i) drives << d->Drive1->itemData(i).toString();
        // Order is C:, the two drives from the settings, then the working drive; the C: entry's
        // label includes the home path.
        QCOMPARE(drives, (QStringList{"C:", "D:", "N:", "Z:"}));
        QVERIFY(d->Drive1->itemText(0).contains(home()));
    }

    // The opener's folder and the file list, in Windows form.
    void openerSetsTheLists() {
        TargetFileDialog* d = openAt("page.htm", "c:\\x\\", "c:");
        QCOMPARE(d->Text1->text(), QString("page.htm"));
        QCOMPARE(d->Drive1->Drive(), QString("C:"));
        QCOMPARE(d->Dir1->Path(), QString("C:\\x"));
        QCOMPARE(d->File1->Path(), QString("C:\\x"));
        QCOMPARE(texts(d->File1), (QStringList{"A.htm", "b.htm"}));
        // The tree: the root, x in bold, then the folders inside x.
        QCOMPARE(texts(d->Dir1), (QStringList{"C:\\", "x", "sub"}));
        QVERIFY(d->Dir1->item(1)->font().bold());
    }

    void okWritesBothTargetBoxes_data() {
        // Each row gives the folder and drive passed to openAt, the name typed, and the target
        // both gallery windows must then hold.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::newRow("folder") << "C:\\x"
                                << "C:"
                                << "page.htm"
                                << "C:\\x\\page.htm";
        QTest::newRow("drive root") << "C:\\"
                                    << "C:"
                                    << "page.htm"
                                    << "C:\\page.htm";
        // The folder's trailing backslash is not doubled when the name is appended.
        QTest::newRow("folder given with a backslash") << "C:\\x\\sub\\"
                                                       << "C:"
                                                       << "new.htm"
                                                       << "C:\\x\\sub\\new.htm";
        QTest::newRow("other drive") << "D:\\pics"
                                     << "D:\\"
                                     << "p1.jpg"
                                     << "D:\\pics\\p1.jpg";
        // Lower-case d: comes out as D: in the target.
        QTest::newRow("other drive's root") << "d:\\"
                                            << "d:"
                                            << "n.htm"
                                            << "D:\\n.htm";
        // The name is not trimmed, so its two blanks stay at the end of the target.
        QTest::newRow("name of blanks") << "C:\\x"
                                        << "C:"
                                        << "  "
                                        << "C:\\x\\  ";
        // No character rule here: the window that stores it checks the name.
        QTest::newRow("name with a query") << "C:\\x"
                                           << "C:"
                                           << "a?b=1"
                                           << "C:\\x\\a?b=1";
    }
    void okWritesBothTargetBoxes() {
        QFETCH(QString, folder);
        QFETCH(QString, drive);
        QFETCH(QString, name);
        QFETCH(QString, target);
        TargetFileDialog* d = openAt(name, folder, drive);
        // Image1 acts as OK.
        d->Image1->click();
        QCOMPARE(win<NewGalleryWindow>()->Text2->text(), target);
        QCOMPARE(win<UpdateGalleryWindow>()->Text2->text(), target);
        QVERIFY(!d->isVisible());
        QVERIFY(Registry::instance().isLoaded<TargetFileDialog>());  // hidden, never unloaded
        // No message window appeared.
        QCOMPARE(message(), QString());
    }

    // Neither window open: both are loaded for the purpose, hidden, holding the path.
    void okLoadsClosedWindowsHidden() {
        Registry& registry = Registry::instance();
        QVERIFY(!registry.isLoaded<NewGalleryWindow>());
        QVERIFY(!registry.isLoaded<UpdateGalleryWindow>());
        openAt("page.htm", "C:\\x", "C:")->Image1->click();
        QVERIFY(registry.isLoaded<NewGalleryWindow>());
        QVERIFY(registry.isLoaded<UpdateGalleryWindow>());
        // OK loaded both windows without showing them.
        QVERIFY(!registry.loaded<NewGalleryWindow>()->isVisible());
        QVERIFY(!registry.loaded<UpdateGalleryWindow>()->isVisible());
        QCOMPARE(registry.loaded<NewGalleryWindow>()->Text2->text(), QString("C:\\x\\page.htm"));
        QCOMPARE(registry.loaded<UpdateGalleryWindow>()->Text2->text(), QString("C:\\x\\page.htm"));
    }

    // With an empty name, OK shows a message, keeps the dialog open and leaves both target boxes
    // as they were.
    void okWithoutANameWritesNothing() {
        win<NewGalleryWindow>()->Text2->setText("before 2");
        win<UpdateGalleryWindow>()->Text2->setText("before 3");
        TargetFileDialog* d = openAt("", "C:\\x", "C:");
        d->Image1->click();
        QCOMPARE(message(), QString("You have to give me a target file"));
        QVERIFY(d->isVisible());
        QCOMPARE(win<NewGalleryWindow>()->Text2->text(), QString("before 2"));
        QCOMPARE(win<UpdateGalleryWindow>()->Text2->text(), QString("before 3"));
    }

    void cancelAndTitleBarCloseOnlyHide_data() {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar") << true;
    }
    // Both ways of closing hide the dialog and write no target; the instance survives, so showing
    // it again brings back its name, folder and file list.
    void cancelAndTitleBarCloseOnlyHide() {
        QFETCH(bool, titleBar);
        win<NewGalleryWindow>()->Text2->setText("before 2");
        win<UpdateGalleryWindow>()->Text2->setText("before 3");
        TargetFileDialog* d = openAt("kept.htm", "C:\\x\\sub", "C:");
        if (titleBar)
            d->close();
        else
            d->Image2->click();
        QVERIFY(!d->isVisible());
        // win hands back the same dialog, so closing did not destroy it.
        QCOMPARE(win<TargetFileDialog>(), d);
        QCOMPARE(win<NewGalleryWindow>()->Text2->text(), QString("before 2"));
        QCOMPARE(win<UpdateGalleryWindow>()->Text2->text(), QString("before 3"));
        // Shown again, it still holds what it held.
        d->show();
        QCOMPARE(d->Text1->text(), QString("kept.htm"));
        QCOMPARE(d->Dir1->Path(), QString("C:\\x\\sub"));
        // Only deep.htm lives in x\sub.
        QCOMPARE(texts(d->File1), QStringList{"deep.htm"});
    }

    void clickingAFilePutsItsNameInTheBox() {
        TargetFileDialog* d = openAt("typed.htm", "C:\\x", "C:");
        // Waits until the window is on screen, so item rectangles and mouse clicks fall on real
        // positions.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QListWidgetItem* item = rowNamed(d->File1, "b.htm");
        QVERIFY(item);
        QTest::mouseClick(d->File1->viewport(), Qt::LeftButton, {},
                          d->File1->visualItemRect(item).center());
        QCOMPARE(d->Text1->text(), QString("b.htm"));
        d->File1->setFocus();
        // Moving the current row by keyboard also fills the box, not only a mouse click: Up from
        // b.htm reaches A.htm.
        QTest::keyClick(d->File1, Qt::Key_Up);
        QCOMPARE(d->Text1->text(), QString("A.htm"));
        d->Image1->click();
        // OK joins the current folder with the name taken from the list.
        QCOMPARE(win<NewGalleryWindow>()->Text2->text(), QString("C:\\x\\A.htm"));
    }

    // Drive -> folders -> files, and a double click enters a folder.
    void listsFollowEachOther() {
        TargetFileDialog* d = openAt("", "C:\\x", "C:");
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Choosing a drive resets the folder tree and the file list to that drive's root.
        d->Drive1->setCurrentIndex(d->Drive1->findData("D:"));  // as the user picks it
        QCOMPARE(d->Dir1->Path(), QString("D:\\"));
        QCOMPARE(texts(d->Dir1), (QStringList{"D:\\", "pics"}));
        QCOMPARE(texts(d->File1), QStringList{"d-root.htm"});

        // A user's double click: a press and release, then the second press.
        QListWidgetItem* pics = rowNamed(d->Dir1, "pics");
        QTest::mouseClick(d->Dir1->viewport(), Qt::LeftButton, {},
                          d->Dir1->visualItemRect(pics).center());
        QTest::mouseDClick(d->Dir1->viewport(), Qt::LeftButton, {},
                           d->Dir1->visualItemRect(pics).center());
        QCOMPARE(d->Dir1->Path(), QString("D:\\pics"));
        QCOMPARE(d->File1->Path(), QString("D:\\pics"));
        QCOMPARE(texts(d->File1), QStringList{"p1.jpg"});

        // Double-clicking the drive row at the top of the tree goes back to the drive root.
        QListWidgetItem* root = rowNamed(d->Dir1, "D:\\");
        QTest::mouseClick(d->Dir1->viewport(), Qt::LeftButton, {},
                          d->Dir1->visualItemRect(root).center());
        QTest::mouseDClick(d->Dir1->viewport(), Qt::LeftButton, {},
                           d->Dir1->visualItemRect(root).center());
        QCOMPARE(d->Dir1->Path(), QString("D:\\"));
        QCOMPARE(texts(d->File1), QStringList{"d-root.htm"});
    }

    // A drive that cannot be read: the message, the drive list on that drive, the
    // other lists where they were; another drive can still be chosen.
    void unreadableDriveKeepsTheDialogUsable() {
        TargetFileDialog* d = openAt("page.htm", "C:\\x", "C:");
        d->Drive1->setCurrentIndex(d->Drive1->findData("N:"));
        // N: points at a folder that does not exist, so choosing it shows this message.
        QCOMPARE(message(), QString("Network path not found"));
        // The drive list stays on N:, while the folder tree and the files still show C:\x.
        QCOMPARE(d->Drive1->Drive(), QString("N:"));
        QCOMPARE(d->Dir1->Path(), QString("C:\\x"));
        QCOMPARE(texts(d->File1), (QStringList{"A.htm", "b.htm"}));
        // Choosing the drive did not create its folder.
        QVERIFY(!QFileInfo::exists(sandbox::root() + "/unplugged"));

        // A readable drive can still be picked afterwards, and OK writes a target on it.
        d->Drive1->setCurrentIndex(d->Drive1->findData("D:"));
        QCOMPARE(d->Dir1->Path(), QString("D:\\"));
        d->Text1->setText("n.htm");
        d->Image1->click();
        QCOMPARE(win<NewGalleryWindow>()->Text2->text(), QString("D:\\n.htm"));
    }

    // A folder that is not there shows its nearest existing parent and makes nothing.
    void missingFolderShowsNearestParent_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing download root") << "C:\\KAVODownloads"
                                               << "C:\\";
        QTest::newRow("several levels missing") << "C:\\Mis Descargas\\a\\b"
                                                << "C:\\";
        QTest::newRow("missing inside an existing one") << "C:\\x\\sub\\gone\\"
                                                        << "C:\\x\\sub";
        // A colon inside a segment is not taken as a folder, so its parent is shown.
        QTest::newRow("refused name") << "C:\\x\\h.com:8080"
                                      << "C:\\x";
        QTest::newRow("a file, not a folder") << "C:\\x\\b.htm"
                                              << "C:\\x";
        // Dot segments resolve: x\.\sub\..\sub is x\sub.
        QTest::newRow("dot segments") << "C:\\x\\.\\sub\\..\\sub"
                                      << "C:\\x\\sub";
    }
    // Each row sets Dir1 directly and checks that the folder tree and the file list both fall back
    // to the same folder, and that the home folder's entries are unchanged, so no folder was made.
    void missingFolderShowsNearestParent() {
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        const QStringList before = sandbox::entriesOf(home());
        TargetFileDialog* d = win<TargetFileDialog>();
        d->Dir1->setPath(folder);
        QCOMPARE(d->Dir1->Path(), shown);
        QCOMPARE(d->File1->Path(), shown);
        QCOMPARE(sandbox::entriesOf(home()), before);
    }

    // An unreadable root, through Dir1 (N:) or through Drive1 (Q:, not mapped in the settings),
    // throws FsError and changes neither list; Drive1 is still on Z: because setting Dir1 to C:\x
    // does not move the drive list.
    void unreadableRootKeepsThePreviousFolder() {
        TargetFileDialog* d = win<TargetFileDialog>();
        d->Dir1->setPath("C:\\x");
        QVERIFY_THROWS_EXCEPTION(platform::FsError, d->Dir1->setPath("N:\\a\\b"));
        QVERIFY_THROWS_EXCEPTION(platform::FsError, d->Drive1->setDrive("Q:"));
        QCOMPARE(d->Dir1->Path(), QString("C:\\x"));
        QCOMPARE(d->Drive1->Drive(), QString("Z:"));
    }

    void unreadableFolderKeepsThePreviousFolder() {
        QDir().mkpath(home() + "/locked");
        // Clears every permission so the folder cannot be listed.
        QFile::setPermissions(home() + "/locked", QFileDevice::Permissions{});
        // Restores owner rights on any exit, including a skip or a failure, so the folder can be
        // removed later.
        const auto unlock = qScopeGuard([] {
            QFile::setPermissions(home() + "/locked", QFileDevice::ReadOwner |
                                                          QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner);
        });
        sandbox::ModesEnforced modes;
        // When modes do not bind, the locked folder could still be read and the expected throw
        // would not happen.
        if (!modes.active()) QSKIP("file modes cannot be made to bind here");
        TargetFileDialog* d = win<TargetFileDialog>();
        d->Dir1->setPath("C:\\x");
        QVERIFY_THROWS_EXCEPTION(platform::FsError, d->Dir1->setPath("C:\\locked"));
        QCOMPARE(d->Dir1->Path(), QString("C:\\x"));
    }
};

KAVO_TEST_MAIN(TestTargetFileDialog)
#include "tst_targetfiledialog.moc"
