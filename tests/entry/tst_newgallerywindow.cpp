/*
 * Drives the "New gallery" window through its controls and checks what a save stores, what it
 * refuses and what it leaves on screen. Before every test function and every data row, init()
 * calls freshStart(); after it, cleanup() destroys whatever the Registry loaded, so no case sees
 * another's windows. Data-driven cases pair a _data function, which declares columns and adds
 * rows, with a body that fetches the columns by name. Most bodies fill Text1 (the address), Text2
 * (the target), the day boxes and the hour lists, and click aceptar. They then compare message(),
 * rows() and the folders found under the sandbox home.
 */
#include <QSignalBlocker>
#include <QtTest>

#include "dropbar/dropbar.h"
#include "entry/aftersaveprompt.h"
#include "pickers/targetfiledialog.h"
#include "newgallery.h"
#include "platform/settings.h"
#include "support/hostfiles.h"
#include "support/mouse.h"

using namespace newgallery;

namespace {

// Expected for targets whose folder or file part cannot be used; the \r\n pair is part of the
// compared text, so the line break must match the window's text exactly.
const QString kPathError = QStringLiteral(
    "The file name or the path name has non valid chars.\r\n"
    "Check there is not already a file named just the same.");
const QString kNoFileName = QStringLiteral("A file name is needed at the end of the target");
const QString kNotRequestable = QStringLiteral("The URL is not a valid web address");
const QString kControlChars =
    QStringLiteral("The URL has non valid chars (a line break or another control char)");
// Expected when the target resolves to the schedule database, the log or the settings file;
// refusedSaves reaches these through a bare name, drive Z:, a dot-dot and a symbolic link.
const QString kOwnFile =
    QStringLiteral("The target is one of KV's own files (the schedule, the log or the settings)");
// Shown by the Folder button, not by a save, and paired with default.htm in the picker's name box;
// the spelling must match the window's text, since QCOMPARE checks it character for character.
const QString kPickerFallback = QStringLiteral(
    "The file name or the path name has non valid chars. A default path and file has been "
    "asigned. You can choose a new file name.\r\n"
    "Check there is not already a file named just the same.");

// A host path written through drive Z:, which is "/".
QString onDriveZ(const QString& hostPath) {
    // Example: "/tmp/w/Bdatos.mdb" becomes "Z:\tmp\w\Bdatos.mdb"; replace runs on a local copy, so
    // the const argument is untouched.
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// True when the path under the sandbox home is an existing directory; the path uses '/' as on the
// host, for example "KAVODownloads/h.com/g".
bool hostFolder(const QString& underHome) {
    return QFileInfo(sandbox::home() + "/" + underHome).isDir();
}

// An address the URL box rule never saw: another window may have set it
// with the box's signals off, or the rule may have been bypassed.
void setRaw(QLineEdit* box, const QString& text) {
    const QSignalBlocker quiet(box);
    box->setText(text);
}

}  // namespace

// One slot per window behaviour; because cleanup destroys everything loaded, each slot opens its
// own window and finds no leftover prompt or picker.
class TestNewGalleryWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { emptySchedule(); }
    // Qt Test calls init before each data row of a data-driven slot as well, so every row begins
    // from the same state.
    void init() { freshStart(); }
    void cleanup() { Registry::instance().destroyAll(); }

    void controlsAndCaptions() {
        NewGalleryWindow* f = win<NewGalleryWindow>();
        QVERIFY(!f->isVisible());  // loading does not show it
        QCOMPARE(f->windowTitle(), QString("New gallery"));
        QCOMPARE(f->Text1->text(), QString("http://"));
        QCOMPARE(f->Text2->text(), QString());
        QCOMPARE(f->List1->count(), 0);  // the opener fills the hours
        QCOMPARE(f->urlCaption->text(), QString("Gallery URL:"));
        QCOMPARE(f->targetCaption->text(), QString("        Save To:"));
        QCOMPARE(f->hoursHeading->text(), QString("   Download hours"));
        QCOMPARE(f->availableCaption->text(), QString(" Posible:"));
        QCOMPARE(f->chosenCaption->text(), QString(" Current:"));
        QCOMPARE(f->daysHeading->text(), QString("   Download days"));
        QStringList days;
        for (const QLabel* label : f->dayCaptions) days << label->text();
        QCOMPARE(days, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                    "Saturday", "Sunday"}));
        QCOMPARE(f->overwriteCaption->text(), QString("Don't overwrite the downloaded files"));
        // The day boxes carry no text of their own; the labels in dayCaptions name them, which is
        // why captionsTickTheirBoxes clicks the labels.
        for (const QCheckBox* box : dayBoxes(f)) QCOMPARE(box->text(), QString());
        QCOMPARE(f->Image18->word(), QString("Folder"));
        QCOMPARE(f->Image17->word(), QString("ALL"));
        QCOMPARE(f->Image5->word(), QString("ALL"));
        QCOMPARE(f->aceptar->word(), QString("OK"));
        QCOMPARE(f->cancelar->word(), QString("Cancel"));

        // Each control on its panel: buttons, address, hours, days, overwrite.
        const QList<QList<QWidget*>> onPanel{
            {f->aceptar, f->cancelar},
            {f->Text1, f->Text2, f->Image18, f->urlCaption, f->targetCaption},
            {f->List1, f->List2, f->Image17, f->hoursHeading, f->availableCaption,
             f->chosenCaption},
            {f->Check1, f->Check4, f->Check7, f->Image5, f->daysHeading, f->dayCaptions[0],
             f->dayCaptions[6]},
            {f->Check8, f->overwriteCaption}};
        // panels is indexed 0 to 4 in the order of onPanel, so reordering either list breaks the
        // check; each control must have its panel as direct parent, not merely as an ancestor.
        for (int i = 0; i < 5; ++i)
            for (QWidget* w : onPanel[i]) QCOMPARE(w->parentWidget(), f->panels[i]);
    }

    // Each caption ticks and clears its box, as in "Update gallery data".
    void captionsTickTheirBoxes_data() {
        QTest::addColumn<int>("box");  // 0..6 Monday..Sunday, 7 the overwrite box
        // Eight rows named "caption 0" to "caption 7"; the index is the only data.
        for (int box = 0; box < 8; ++box) QTest::addRow("caption %d", box) << box;
    }
    void captionsTickTheirBoxes() {
        QFETCH(int, box);
        NewGalleryWindow* f = openNewGallery();
        // Index 7 is past the seven days, so it selects the overwrite caption and Check8 instead
        // of indexing dayCaptions.
        QLabel* const caption = box < 7 ? f->dayCaptions[box] : f->overwriteCaption;
        QCheckBox* const ticked = box < 7 ? dayBoxes(f)[box] : f->Check8;
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(ticked->isChecked());
        // A second click on the same label must clear the box, showing that the label toggles
        // rather than only ticks.
        QTest::mouseClick(caption, Qt::LeftButton);
        QVERIFY(!ticked->isChecked());
    }

    // What the URL box and the target box show as the address changes.
    void addressProposesTarget_data() {
        // address is put into Text1, shown is what Text1 holds afterwards, and target is what
        // Text2 then proposes.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("target");
        // Host and path segments become folders under c:\KAVODownloads, with '\' for '/':
        // h.com/pics/a.jpg gives ...\h.com\pics\a.jpg.
        QTest::newRow("page") << "http://h.com/pics/a.jpg"
                              << "http://h.com/pics/a.jpg"
                              << "c:\\KAVODownloads\\h.com\\pics\\a.jpg";
        // An address ending in '/' gets principal.htm as its file name.
        QTest::newRow("folder address") << "http://h.com/pics/"
                                        << "http://h.com/pics/"
                                        << "c:\\KAVODownloads\\h.com\\pics\\principal.htm";
        // With no path, the host itself is the last part of the target and no file name is added.
        QTest::newRow("host only") << "http://h.com"
                                   << "http://h.com"
                                   << "c:\\KAVODownloads\\h.com";
        QTest::newRow("https kept") << "https://h.com/a.htm"
                                    << "https://h.com/a.htm"
                                    << "c:\\KAVODownloads\\h.com\\a.htm";
        // A scheme other than http or https is replaced by the bare prefix, and the target falls
        // back to the root plus principal.htm, as for an emptied box.
        QTest::newRow("other scheme replaced") << "ftp://h.com/a"
                                               << "http://"
                                               << "c:\\KAVODownloads\\principal.htm";
        QTest::newRow("emptied") << ""
                                 << "http://"
                                 << "c:\\KAVODownloads\\principal.htm";
        // The port's colon becomes '+', so h.com:8080 gives the folder h.com+8080.
        QTest::newRow("port") << "http://h.com:8080/g/"
                              << "http://h.com:8080/g/"
                              << "c:\\KAVODownloads\\h.com+8080\\g\\principal.htm";
        // A host of "." stays in the box but yields no folder.
        QTest::newRow("a dot for a host") << "http://."
                                          << "http://."
                                          << "c:\\KAVODownloads\\principal.htm";
        // The ".." segments are dropped from the target while the box keeps the address as typed.
        QTest::newRow("dot segments dropped") << "http://h.com/../../x.htm"
                                              << "http://h.com/../../x.htm"
                                              << "c:\\KAVODownloads\\h.com\\x.htm";
    }
    void addressProposesTarget() {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QFETCH(QString, target);
        NewGalleryWindow* f = openNewGallery();
        // A hand-typed target is set first, so each row shows that setting the address replaces
        // it.
        f->Text2->setText("C:\\typed\\by hand.htm");
        f->Text1->setText(address);  // as another window sets it
        QCOMPARE(f->Text1->text(), shown);
        QCOMPARE(f->Text2->text(), target);
    }

    void typingKeepsThePrefix() {
        NewGalleryWindow* f = openNewGallery();
        // Key events need an active window; qWaitForWindowActive fails the test if the window
        // never becomes active.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->Text1->setFocus();
        f->Text1->end(false);
        QTest::keyClicks(f->Text1, "h.com/g/");
        QCOMPARE(f->Text1->text(), QString("http://h.com/g/"));
        QCOMPARE(f->Text2->text(), QString("c:\\KAVODownloads\\h.com\\g\\principal.htm"));
        // Each keystroke proposes a target again: adding p.htm turns the folder address into a
        // file one, replacing principal.htm.
        QTest::keyClicks(f->Text1, "p.htm");
        QCOMPARE(f->Text2->text(), QString("c:\\KAVODownloads\\h.com\\g\\p.htm"));
        // Deleting the second "t" breaks the prefix: the whole box starts again.
        f->Text1->setCursorPosition(3);
        QTest::keyClick(f->Text1, Qt::Key_Backspace);
        QCOMPARE(f->Text1->text(), QString("http://"));
        QCOMPARE(f->Text2->text(), QString("c:\\KAVODownloads\\principal.htm"));
    }

    // Losing the focus to another control proposes the target again; going to
    // another window does not.
    void lostFocusProposesTheTargetAgain() {
        NewGalleryWindow* f = openNewGallery();
        // The address is set before focusing; Text2 is then overwritten by hand to see whether a
        // focus change restores the proposal.
        f->Text1->setText("http://h.com/a.htm");
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // The focus reasons mimic a user: a focus change caused by activating another window must
        // keep the hand-typed target, while a change to Check1 by Tab must propose it again.
        f->Text1->setFocus(Qt::MouseFocusReason);
        f->Text2->setText("C:\\mine\\x.htm");
        TargetFileDialog* other = win<TargetFileDialog>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        QCOMPARE(f->Text2->text(), QString("C:\\mine\\x.htm"));
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        // Reactivation gives focus back to Text1, so the setFocus that follows is a real focus-out
        // from the URL box.
        QCOMPARE(f->focusWidget(), f->Text1);
        f->Check1->setFocus(Qt::TabFocusReason);
        QCOMPARE(f->Text2->text(), QString("c:\\KAVODownloads\\h.com\\a.htm"));
    }

    // Each bad input: its one message, nothing stored, the input kept.
    void refusedSaves_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");  // empty: the proposed one
        QTest::addColumn<bool>("day");
        QTest::addColumn<bool>("hour");
        // The one message text compared with message() after OK.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("folderMade");  // under C:, empty for none
        QTest::addColumn<bool>("hoursBack");      // failed after the hours were read
        // An address that passes every check, for rows that test only the target, the days or the
        // hours.
        const QString link = "http://h.com/g/p.htm";
        QTest::newRow("empty address")
            << ""
            << "C:\\a\\p.htm" << true << true << "The URL is not starting with http://"
            << "" << false;
        QTest::newRow("not a web address")
            << "ftp://h.com/x"
            << "C:\\a\\p.htm" << true << true << "The URL is not starting with http://"
            << "" << false;
        // The prefix alone, http or https, counts as having no source.
        QTest::newRow("bare prefix")
            << "http://"
            << "C:\\a\\p.htm" << true << true << "A source and a target is needed."
            << "" << false;
        QTest::newRow("bare https prefix")
            << "https://"
            << "C:\\a\\p.htm" << true << true << "A source and a target is needed."
            << "" << false;
        // "<empty>" asks the body to clear Text2, whereas an empty string keeps the target
        // proposed from the address.
        QTest::newRow("no target")
            << link << "<empty>" << true << true << "A source and a target is needed."
            << "" << false;
        // The query ends up in the proposed file name; the folders for host and path already exist
        // when the refusal comes, as folderMade shows.
        QTest::newRow("query in the file name")
            << "http://h.com/g/page.php?id=3"
            << "" << true << true << "The file name has non valid chars"
            << "KAVODownloads/h.com/g" << false;
        // One row each for &, * and %, named for example "& in the file name"; folder n is made
        // before the file name is refused.
        for (const char* c : {"&", "*", "%"})
            QTest::addRow("%s in the file name", c)
                << link << QString("C:\\n\\a%1b.htm").arg(c) << true << true
                << "The file name has non valid chars"
                << "n" << false;
        // The folders of the proposed target exist by the time the missing day is reported.
        QTest::newRow("no day") << link << "" << false << true << "A donwload day is needed"
                                << "KAVODownloads/h.com/g" << false;
        // With neither day nor hour, the day message is shown, so days are checked before hours.
        QTest::newRow("no day, no hour")
            << link << "" << false << false << "A donwload day is needed"
            << "KAVODownloads/h.com/g" << false;
        QTest::newRow("no hour") << link << "" << true << false << "A download hour is needed"
                                 << "KAVODownloads/h.com/g" << false;
        // Targets without a drive letter, whether bare, relative, rooted or a network share, all
        // get kPathError and make nothing.
        QTest::newRow("no backslash")
            << link << "page.htm" << true << true << kPathError << "" << false;
        QTest::newRow("relative target")
            << link << "KAVODownloads\\h\\p.htm" << true << true << kPathError << "" << false;
        QTest::newRow("rooted without a drive")
            << link << "\\KAVODownloads\\p.htm" << true << true << kPathError << "" << false;
        QTest::newRow("network path")
            << link << "\\\\srv\\share\\p.htm" << true << true << kPathError << "" << false;
        // The colon from a:b lands in a folder of the proposed target; only the host's folder is
        // made before the refusal.
        QTest::newRow("colon in a folder")
            << "http://h.com/a:b/p.htm"
            << "" << true << true << kPathError << "KAVODownloads/h.com" << false;
        // A target that names a folder, not a file: nothing made.
        QTest::newRow("target ending in a backslash")
            << link << "C:\\gal\\" << true << true << kNoFileName << "" << false;
        QTest::newRow("drive root only")
            << link << "C:\\" << true << true << kNoFileName << "" << false;
        // Folder a is made before b<c fails, while a|b fails at the first folder, so nothing is
        // made there.
        QTest::newRow("angle bracket in a folder")
            << link << "C:\\a\\b<c\\p.htm" << true << true << kPathError << "a" << false;
        QTest::newRow("pipe in a folder")
            << link << "C:\\a|b\\p.htm" << true << true << kPathError << "" << false;
        // The body writes afile as a regular file under the sandbox home, so it cannot serve as a
        // folder.
        QTest::newRow("a file where a folder goes")
            << link << "C:\\afile\\p.htm" << true << true << kPathError << "" << false;
        // An address no request can be made for.
        QTest::newRow("no host") << "http:///x.htm"
                                 << "C:\\a\\p.htm" << true << true << kNotRequestable << ""
                                 << false;
        QTest::newRow("blank in the host")
            << "http://a b/x.htm"
            << "C:\\a\\p.htm" << true << true << kNotRequestable << "" << false;
        QTest::newRow("port without a host")
            << "http://:80/x.htm"
            << "C:\\a\\p.htm" << true << true << kNotRequestable << "" << false;
        QTest::newRow("https without a host")
            << "https:///x.htm"
            << "C:\\a\\p.htm" << true << true << kNotRequestable << "" << false;
        // 99999 is above 65535, the largest port number, so no request can be built.
        QTest::newRow("port out of range")
            << "http://h.com:99999/x.htm"
            << "C:\\a\\p.htm" << true << true << kNotRequestable << "" << false;
        // Control characters, which would break the line of the log the address is written on.
        QTest::newRow("line break in the address")
            << link + "\r\nOK    08/01/2024 10:37:00  http://h.com/forged.htm"
            << "C:\\a\\p.htm" << true << true << kControlChars << "" << false;
        // A line feed in the host, a tab and U+2028 in the path all count as control characters,
        // like the CR LF pair above.
        QTest::newRow("line feed in the host")
            << "http://h.c\nom/x.htm"
            << "C:\\a\\p.htm" << true << true << kControlChars << "" << false;
        QTest::newRow("tab in the path")
            << "http://h.com/a\tb.htm"
            << "C:\\a\\p.htm" << true << true << kControlChars << "" << false;
        // fromUtf16 with a u"" literal makes U+2028, the Unicode line separator, reach the box as
        // a single character.
        QTest::newRow("line separator in the path")
            << QString::fromUtf16(u"http://h.com/a\u2028b.htm") << "C:\\a\\p.htm" << true << true
            << kControlChars << "" << false;
        // The program's own files, bare or through a drive path or a link.
        const QString work = QDir::currentPath();
        // A bare page.htm gets kPathError, yet a bare Bdatos.mdb gets kOwnFile, so the own-file
        // check is reported ahead of the path form.
        QTest::newRow("the schedule, bare")
            << link << "Bdatos.mdb" << true << true << kOwnFile << "" << false;
        // onDriveZ writes the working folder as a Z: path, so matching the own files needs
        // resolved locations, not text.
        QTest::newRow("the schedule through drive Z:")
            << link << onDriveZ(work + "/Bdatos.mdb") << true << true << kOwnFile << "" << false;
        // worklink is a symbolic link to the working folder made by the body, so the target must
        // be resolved through the link to be caught.
        QTest::newRow("the schedule through a linked folder")
            << link << "C:\\worklink\\Bdatos.mdb" << true << true << kOwnFile << "" << false;
        QTest::newRow("the log, bare")
            << link << "downloads.log" << true << true << kOwnFile << "" << false;
        // The dot-dot cancels sub, pointing back at the log in the working folder.
        QTest::newRow("the log through drive Z: and a dot-dot")
            << link << onDriveZ(work + "/sub/../downloads.log") << true << true << kOwnFile << ""
            << false;
        // The file SaveSetting writes to; the body also checks it stays byte for byte the same
        // after each refusal.
        QTest::newRow("the settings file")
            << link << onDriveZ(sandbox::settingsFile()) << true << true << kOwnFile << "" << false;
        QTest::newRow("address longer than 255")
            << "http://h.com/" + QString(243, 'a') << "C:\\a\\p.htm" << true << true << kPathError
            << "a" << true;
        // "C:\a\" is 5 characters, plus 251 gives 256; folder a is made before the length refusal.
        QTest::newRow("target longer than 255")
            << link << "C:\\a\\" + QString(251, 'p') << true << true << kPathError << "a" << true;
    }
    void refusedSaves() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QFETCH(bool, day);
        QFETCH(bool, hour);
        QFETCH(QString, expected);
        QFETCH(QString, folderMade);
        QFETCH(bool, hoursBack);
        // afile and worklink are made for every row so all rows start alike, though only the rows
        // that name them use them.
        sandbox::writeBytes(sandbox::home() + "/afile", "a file");
        // QVERIFY stops the row at once if the link to the working folder cannot be made.
        QVERIFY(QFile::link(QDir::currentPath(), sandbox::home() + "/worklink"));
        // A setting is saved before the snapshot so the settings file exists with content to
        // compare after the refused save.
        platform::SaveSetting(platform::kSettingsApp, "debug info", "log", "1");
        const QByteArray settings = sandbox::readBytes(sandbox::settingsFile());
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText(address);
        // setText goes through the URL box rule, which may replace the address; when it did, the
        // raw text is forced in with signals off.
        if (f->Text1->text() != address) setRaw(f->Text1, address);
        if (target == "<empty>")
            f->Text2->clear();
        else if (!target.isEmpty())
            f->Text2->setText(target);
        // Read back after the address was set, since setting it proposes a new target; this is the
        // text that must survive the refusal.
        const QString targetShown = f->Text2->text();
        // Check3 is the third day box, so the days read "0010000" when it is set.
        if (day) f->Check3->setChecked(true);
        if (hour) {
            choose(f, "07:00");
            choose(f, "21:00");
        }
        const QString work = QDir::currentPath();
        // Listing of the working folder before OK, compared afterwards to show nothing was made
        // beside the database.
        const QStringList workBefore = sandbox::entriesOf(work);

        f->aceptar->click();

        // Exactly the expected text, with no row stored and no prompt loaded.
        QCOMPARE(message(), expected);
        QCOMPARE(rows().size(), 0);
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QVERIFY(f->isVisible());
        // Address and target are left as they were, for the user to correct.
        QCOMPARE(f->Text1->text(), address);
        QCOMPARE(f->Text2->text(), targetShown);
        QCOMPARE(daysShown(f), QString(day ? "0010000" : "0000000"));
        if (hour && !hoursBack) QCOMPARE(texts(f->List2), (QStringList{"07:00", "21:00"}));
        // When the refusal comes after the hours were read, the chosen hours are gone and every
        // hour label is offered again.
        if (hoursBack) {
            QCOMPARE(f->List2->count(), 0);
            QCOMPARE(texts(f->List1), SelectorSet::hourLabels());
        }
        // Folders made before the refusal stay on disk.
        if (!folderMade.isEmpty()) QVERIFY2(hostFolder(folderMade), qPrintable(folderMade));
        QCOMPARE(sandbox::entriesOf(work), workBefore);  // nothing made beside the database
        QCOMPARE(sandbox::readBytes(sandbox::home() + "/afile"), QByteArray("a file"));
        QCOMPARE(sandbox::readBytes(sandbox::settingsFile()), settings);
    }

    // A saved download, column by column, with its folders made.
    void storedRow_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");   // empty: the proposed one
        QTest::addColumn<QList<int>>("days");  // 0 = Monday; 7 = ALL
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("hours");  // "ALL" for the image
        // The stored record as strings: address, target, seven day flags Monday first, the
        // overwrite flag, then the hours.
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("folderMade");
        // Hours chosen as 10:00 then 08:00 are stored sorted as "0810", each hour as two digits
        // with no separator.
        QTest::newRow("Monday and Wednesday at 08 and 10")
            << "http://h.com/g/p.htm"
            << "" << QList<int>{0, 2} << false << QStringList{"10:00", "08:00"}
            << QStringList{"http://h.com/g/p.htm",
                           "c:\\KAVODownloads\\h.com\\g\\p.htm",
                           "1",
                           "0",
                           "1",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0810"}
            << "KAVODownloads/h.com/g";
        // Image5 ticks every day and Image17 chooses every hour, so all eight flags are "1" and
        // the hours are the 24 pairs 00 to 23 in one 48-character string.
        QTest::newRow("every day and hour, https, kept")
            << "https://h.com/"
            << "" << QList<int>{7} << true << QStringList{"ALL"}
            << QStringList{"https://h.com/",
                           "c:\\KAVODownloads\\h.com\\principal.htm",
                           "1",
                           "1",
                           "1",
                           "1",
                           "1",
                           "1",
                           "1",
                           "1",
                           "000102030405060708091011121314151617181920212223"}
            << "KAVODownloads/h.com";
        // Quotes and apostrophes are stored as typed, and the folder o'brien is made on disk.
        QTest::newRow("quotes stored as typed")
            << "http://h.com/it's/\"q\".htm"
            << "C:\\o'brien\\say \"hi\" it's.htm" << QList<int>{6} << false << QStringList{"23:00"}
            << QStringList{"http://h.com/it's/\"q\".htm",
                           "C:\\o'brien\\say \"hi\" it's.htm",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "1",
                           "0",
                           "23"}
            << "o'brien";
        // Text shaped like a database statement must come back unchanged as the single stored row.
        QTest::newRow("statement-like text is data")
            << "http://h.com/'); DROP TABLE URL_COPY; --"
            << "C:\\x\\a'),('b.htm" << QList<int>{4} << false << QStringList{"00:00"}
            << QStringList{"http://h.com/'); DROP TABLE URL_COPY; --",
                           "C:\\x\\a'),('b.htm",
                           "0",
                           "0",
                           "0",
                           "0",
                           "1",
                           "0",
                           "0",
                           "0",
                           "00"}
            << "x";
        // The port's colon becomes '+' in the folder, as in addressProposesTarget.
        QTest::newRow("port in the host's folder")
            << "http://h.com:8080/g/p.htm"
            << "" << QList<int>{1} << false << QStringList{"12:00"}
            << QStringList{"http://h.com:8080/g/p.htm",
                           "c:\\KAVODownloads\\h.com+8080\\g\\p.htm",
                           "0",
                           "1",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "12"}
            << "KAVODownloads/h.com+8080/g";
        // Only the log in the working folder is refused; the same file name elsewhere is an
        // ordinary target.
        QTest::newRow("named like the log, in another folder")
            << "http://h.com/a"
            << "C:\\gal\\downloads.log" << QList<int>{2} << false << QStringList{"04:00"}
            << QStringList{"http://h.com/a",
                           "C:\\gal\\downloads.log",
                           "0",
                           "0",
                           "1",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "04"}
            << "gal";
        // A file directly under C: needs no folder, so folderMade is empty and no folder is
        // checked.
        QTest::newRow("file in a drive root")
            << "http://h.com/a"
            << "C:\\page.htm" << QList<int>{5} << false << QStringList{"05:00"}
            << QStringList{"http://h.com/a",
                           "C:\\page.htm",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "1",
                           "0",
                           "0",
                           "05"}
            << "";
        // '=' is accepted in a folder name, unlike the characters refused in refusedSaves.
        QTest::newRow("equals sign in a folder")
            << "http://h.com/a"
            << "C:\\a=b\\p.htm" << QList<int>{0} << false << QStringList{"13:00"}
            << QStringList{"http://h.com/a",
                           "C:\\a=b\\p.htm",
                           "1",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "0",
                           "13"}
            << "a=b";
        // 13 + 242 = 255 characters, the longest address accepted.
        QTest::newRow("address of 255")
            << "http://h.com/" + QString(242, 'a') << "C:\\a\\p.htm" << QList<int>{0} << false
            << QStringList{"13:00"} << QStringList{"http://h.com/" + QString(242, 'a'),
                                                   "C:\\a\\p.htm",
                                                   "1",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "13"}
            << "a";
    }
    void storedRow() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QFETCH(QList<int>, days);
        QFETCH(bool, keep);
        QFETCH(QStringList, hours);
        QFETCH(QStringList, row);
        QFETCH(QString, folderMade);
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText(address);
        if (!target.isEmpty()) f->Text2->setText(target);
        // Day 7 means the ALL button; the others index dayBoxes from Monday.
        for (int day : days) {
            if (day == 7)
                f->Image5->click();
            else
                dayBoxes(f)[day]->setChecked(true);
        }
        // Set explicitly, so the keep=false rows also show the box unticked in the stored flag.
        f->Check8->setChecked(keep);
        for (const QString& hour : hours) {
            if (hour == "ALL")
                f->Image17->click();
            else
                choose(f, hour);
        }

        f->aceptar->click();

        // An empty message() means the save raised no warning.
        QCOMPARE(message(), QString());
        // Exactly one stored row, equal column by column.
        QCOMPARE(rows(), QList<QStringList>{row});
        if (!folderMade.isEmpty()) QVERIFY2(hostFolder(folderMade), qPrintable(folderMade));
        // The prompt is up; the window keeps its input, the hours offered again.
        AfterSavePrompt* prompt = Registry::instance().loaded<AfterSavePrompt>();
        QVERIFY(prompt && prompt->isVisible());
        QCOMPARE(prompt->Label1->text(), kSaved);
        QVERIFY(f->isVisible());
        QCOMPARE(f->Text1->text(), address);
        // Compared with the stored target, so a proposed target stays in the box as stored.
        QCOMPARE(f->Text2->text(), row[1]);
        // A successful save empties List2 and offers every hour again, while the text boxes keep
        // their values.
        QCOMPARE(f->List2->count(), 0);
        QCOMPARE(texts(f->List1), SelectorSet::hourLabels());
        QCOMPARE(f->Check8->isChecked(), keep);
    }

    // Save pressed again while the prompt is up: the hours were read, so the
    // second save stops on the hour message and the prompt stays.
    void secondSaveWhileThePromptIsUp() {
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText("http://h.com/p.htm");
        f->Check1->setChecked(true);
        choose(f, "09:00");
        f->aceptar->click();
        AfterSavePrompt* prompt = Registry::instance().loaded<AfterSavePrompt>();
        QVERIFY(prompt);
        // The first save emptied List2, so this press stops at the hour check: no new row, and the
        // prompt is still the same object.
        f->aceptar->click();
        QCOMPARE(message(), QString("A download hour is needed"));
        QCOMPARE(rows().size(), 1);
        QCOMPARE(Registry::instance().loaded<AfterSavePrompt>(), prompt);
        QVERIFY(prompt->isVisible());
        // With an hour chosen again, a second row and the same prompt.
        choose(f, "10:00");
        // With an hour chosen again, the unchanged address and target store a second row and reuse
        // the prompt, which still reads kSaved.
        f->aceptar->click();
        QCOMPARE(rows().size(), 2);
        QCOMPARE(Registry::instance().loaded<AfterSavePrompt>(), prompt);
        QCOMPARE(prompt->Label1->text(), kSaved);
    }

    // A double click on OK is one save: one row, the prompt, no message.
    void doubleClickOnOkSavesOnce() {
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText("http://h.com/p.htm");
        f->Check4->setChecked(true);
        choose(f, "15:00");
        // Two presses in quick succession must store one row and raise no hour message, whereas a
        // second separate press in secondSaveWhileThePromptIsUp does raise it.
        sandbox::doubleClick(f->aceptar);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(message(), QString());
        AfterSavePrompt* prompt = Registry::instance().loaded<AfterSavePrompt>();
        QVERIFY(prompt && prompt->isVisible());
        QCOMPARE(prompt->Label1->text(), kSaved);
    }

    // Opened by a drop, a save closes the window quietly and lowers the flag;
    // opened otherwise, the prompt follows.
    void dropBarFlag_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("prompt");
        // datosole holding "1" marks an opening by a drop; only that value closes the window
        // without a prompt and sets the field to "0".
        QTest::newRow("opened by a drop") << "1" << false;
        QTest::newRow("flag lowered") << "0" << true;
        // An empty field behaves like "0": prompt shown, field left empty.
        QTest::newRow("flag never set") << "" << true;
    }
    void dropBarFlag() {
        QFETCH(QString, flag);
        QFETCH(bool, prompt);
        win<DropBar>()->datosole->setText(flag);
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText("http://h.com/p.htm");
        f->Check2->setChecked(true);
        choose(f, "11:00");
        f->aceptar->click();
        QCOMPARE(rows().size(), 1);
        QCOMPARE(message(), QString());
        QCOMPARE(Registry::instance().isLoaded<AfterSavePrompt>(), prompt);
        // The window stays loaded exactly when the prompt shows, so one expected value serves both
        // checks.
        QCOMPARE(Registry::instance().isLoaded<NewGalleryWindow>(), prompt);
        // Without a prompt the flag is lowered to "0"; with one, the field keeps what it held.
        QCOMPARE(win<DropBar>()->datosole->text(), prompt ? flag : QString("0"));
        if (prompt) return;
        // A later opening from the main window ends its save with the prompt again.
        QPointer<NewGalleryWindow> closed = f;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
        NewGalleryWindow* again = openNewGallery();
        QCOMPARE(again->Text1->text(), QString("http://"));
        // A new window: default address and all 24 hours in List1 from the opener.
        QCOMPARE(again->List1->count(), 24);
        again->Text1->setText("http://h.com/q.htm");
        again->Check2->setChecked(true);
        choose(again, "12:00");
        // The flag is now "0", so this save ends with the prompt.
        again->aceptar->click();
        QCOMPARE(rows().size(), 2);
        QVERIFY(Registry::instance().isLoaded<AfterSavePrompt>());
    }

    void closingWithoutSaving_data() {
        // true closes the window through close(), false through Cancel; both must behave the same.
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar") << true;
    }
    void closingWithoutSaving() {
        QFETCH(bool, titleBar);
        // The flag is raised first to show that leaving without a save lowers it as well.
        win<DropBar>()->datosole->setText("1");
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText("http://h.com/p.htm");
        f->Check2->setChecked(true);
        choose(f, "11:00");
        if (titleBar)
            f->close();
        else
            f->cancelar->click();
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QVERIFY(!f->isVisible());
        QCOMPARE(win<DropBar>()->datosole->text(), QString("0"));
        QCOMPARE(rows().size(), 0);
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QCOMPARE(message(), QString());
        // No folder is made when nothing is saved, although the address proposed a target under
        // KAVODownloads.
        QVERIFY(!hostFolder("KAVODownloads"));
    }

    // The Folder button prepares the target file dialog.
    void folderButton_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QString>("expected");
        // Under C:; when empty, the body checks that KAVODownloads does not exist.
        QTest::addColumn<QString>("folderMade");
        // For a usable target the picker gets the file name, its folder with C: in capitals though
        // the target has c:, and the drive; the target's folders are made.
        QTest::newRow("proposed target") << "c:\\KAVODownloads\\h.com\\g\\p.htm"
                                         << "p.htm"
                                         << "C:\\KAVODownloads\\h.com\\g"
                                         << "C:"
                                         << ""
                                         << "KAVODownloads/h.com/g";
        // A file in a drive root gives the root, with its backslash, as the folder.
        QTest::newRow("drive root") << "C:\\p.htm"
                                    << "p.htm"
                                    << "C:\\"
                                    << "C:"
                                    << ""
                                    << "";
        // The body maps D: to a folder under the sandbox root through the Drives setting, so a D:
        // target opens there.
        QTest::newRow("configured drive") << "D:\\pics\\p.htm"
                                          << "p.htm"
                                          << "D:\\pics"
                                          << "D:"
                                          << ""
                                          << "";
        // Empty: the download root, which is not made; its nearest parent shows.
        QTest::newRow("empty target") << "<empty>"
                                      << ""
                                      << "C:\\"
                                      << "C:"
                                      << ""
                                      << "";
        QTest::newRow("no backslash") << "page.htm"
                                      << "default.htm"
                                      << "C:\\"
                                      << "C:" << kPickerFallback << "";
        // The usable start of the path is kept: the picker opens at C:\KAVODownloads, which is
        // made.
        QTest::newRow("port in a folder") << "c:\\KAVODownloads\\h.com:80\\p.htm"
                                          << "default.htm"
                                          << "C:\\KAVODownloads"
                                          << "C:" << kPickerFallback << "KAVODownloads";
        QTest::newRow("network path") << "\\\\srv\\share\\p.htm"
                                      << "default.htm"
                                      << "C:\\"
                                      << "C:" << kPickerFallback << "";
        QTest::newRow("relative target") << "a\\b\\p.htm"
                                         << "default.htm"
                                         << "C:\\"
                                         << "C:" << kPickerFallback << "";
    }
    void folderButton() {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, drive);
        QFETCH(QString, expected);
        QFETCH(QString, folderMade);
        const QString ddrive = sandbox::root() + "/ddrive";
        QDir().mkpath(ddrive);
        // The drive mapping is saved before the window opens, so the picker can resolve D: when
        // the Folder button is pressed.
        platform::SaveSetting(platform::kSettingsApp, "Drives", "D", ddrive);
        // The Folder button must add nothing beside the program's files in the working folder.
        const QStringList workBefore = sandbox::entriesOf(QDir::currentPath());
        NewGalleryWindow* f = openNewGallery();
        if (target == "<empty>")
            f->Text2->clear();
        else
            f->Text2->setText(target);
        // Image18 is the button captioned "Folder"; the picker must be loaded and visible
        // afterwards.
        f->Image18->click();
        TargetFileDialog* picker = Registry::instance().loaded<TargetFileDialog>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->Text1->text(), name);
        // Both the folder and the drive shown by the picker come from Text2.
        QCOMPARE(picker->Dir1->Path(), folder);
        QCOMPARE(picker->Drive1->Drive(), drive);
        QCOMPARE(message(), expected);
        if (!folderMade.isEmpty())
            QVERIFY2(hostFolder(folderMade), qPrintable(folderMade));
        else
            QVERIFY(!hostFolder("KAVODownloads"));
        QCOMPARE(sandbox::entriesOf(QDir::currentPath()), workBefore);
        // Text2 is left as it was, even when the picker fell back to default.htm.
        QCOMPARE(f->Text2->text(), target == "<empty>" ? QString() : target);
    }

    // The picked file comes back into the target box, and a save stores it.
    void pickedTargetIsSaved() {
        // gal is made beforehand so the target C:\gal\old.htm names an existing folder.
        QDir().mkpath(sandbox::home() + "/gal");
        NewGalleryWindow* f = openNewGallery();
        f->Text1->setText("http://h.com/p.htm");
        f->Text2->setText("C:\\gal\\old.htm");
        f->Image18->click();
        TargetFileDialog* picker = win<TargetFileDialog>();
        picker->Text1->setText("new.htm");
        // Image1 accepts the picker; the new name is joined to its folder and written back into
        // Text2.
        picker->Image1->click();
        QCOMPARE(f->Text2->text(), QString("C:\\gal\\new.htm"));
        // Image5 ticks every day, so with one hour chosen the save has what it needs.
        f->Image5->click();
        choose(f, "06:00");
        f->aceptar->click();
        // value() gives an empty string instead of failing when no row was stored, so a missing
        // row shows up as a plain mismatch.
        QCOMPARE(rows().value(0).value(1), QString("C:\\gal\\new.htm"));
    }
};

KAVO_TEST_MAIN(TestNewGalleryWindow)
#include "tst_newgallerywindow.moc"
