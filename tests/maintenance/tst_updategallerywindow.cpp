/*
 * Tests of the "Update gallery data" window, driven as a user would drive it. Each test starts
 * with an empty Bdatos schedule in a fresh work folder and with clean settings. It inserts rows
 * through the schedule helpers, shows the window and picks entries by real mouse clicks on List3.
 * It then edits Text2, the seven day boxes, Check5 and the two hour lists, presses the image
 * buttons, and checks the visible message or prompt, the stored rows as
 * "origen|destino|days|keep|hora" lines, and the controls. Expected lines go through the same
 * Row→stored→line conversion as inserted rows. cleanup destroys every loaded window and empties
 * the sandbox home, so folders made by Folder do not reach the next test.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QtTest>

#include "windows/registry.h"
#include "maintenance/afterchangeprompt.h"
#include "pickers/selectors.h"
#include "pickers/targetfiledialog.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/mouse.h"
#include "support/sandbox.h"
#include "support/schedulerows.h"

namespace {

// Texts that message() and prompt() compare with the window's labels. The comparison is character
// for character, so each must match what the program shows exactly, spelling included.
const QString kSelectFirst = QStringLiteral("You have to select a source from the list");
// Raised when Text2 is empty, or when it has nothing but blanks after its last backslash (see
// changeChecksInOrder).
const QString kNoTarget = QStringLiteral("You have to give me a file to store the download");
const QString kNoDay = QStringLiteral("A download day is needed");
const QString kNoHour = QStringLiteral("A download hour is needed");
// Shown both when the engine refuses a change and when Change cannot open the schedule at all.
const QString kNotStored = QStringLiteral("The file name has non valid chars.");
const QString kGone = QStringLiteral("The download does not exist any more.");
// Raised for addresses that were stored without going through the entry window's checks and that
// no HTTP request can be built for.
const QString kNotRequestable = QStringLiteral("The URL is not a valid web address");
const QString kControlChars =
    QStringLiteral("The URL has non valid chars (a line break or another control char)");
// Raised when the target names the schedule, the log or the settings file, whether it is written
// bare or through drive Z:.
const QString kOwnFile =
    QStringLiteral("The target is one of KV's own files (the schedule, the log or the settings)");
const QString kChanged =
    QStringLiteral("Download changed.\r\n\r\nAre you going to change more downloads?");
const QString kDeleted =
    QStringLiteral("Download deleted.\r\n\r\nAre you going to delete more downloads?");
// Shown by Folder when the stored target gives no usable folder; the picker then offers
// default.htm in C:\KAVODownloads.
const QString kPickerFallback = QStringLiteral(
    "The file name or the path name has non valid chars. A default path and file has been "
    "asigned. You can choose a new file name.\r\nCheck there is not already a file named just "
    "the same.");

// A row as the tests write it. keep 1 shows as Check5 ticked and keep 0 as cleared. hora is a run
// of two-digit hour codes; for example "2308" means 23:00 and 08:00.
struct Row {
    QString origen, destino, days;  // days: seven digits, Monday first
    int keep = 0;
    QString hora;
};

// Note that make takes hora before keep, which is the reverse of the field order in Row.
schedule::Row stored(const Row& row) {
    return schedulerows::make(row.origen, row.destino, row.days, row.hora, row.keep);
}

// Opens the schedule for each row, so rows are stored in call order. Several tests rely on that
// order in storedRows().
void insert(const Row& row) { schedule::insert(*schedule::open(), stored(row)); }

// Every row as one line "origen|destino|days|keep|hora", in the engine's order.
QStringList storedRows() { return schedulerows::lines(*schedule::open()); }

// Builds the expected line through the same make() as insert(). Any normalisation make() applies
// therefore reaches both sides of a comparison.
QString line(const Row& row) { return schedulerows::line(stored(row)); }

// Item texts in display order; an empty list gives an empty QStringList.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// What "Posible:" (List1) should hold once `taken` sits in "Current:". The labels keep the order
// of hourLabels().
QStringList hoursExcept(const QStringList& taken) {
    QStringList out;
    for (const QString& label : SelectorSet::hourLabels())
        if (!taken.contains(label)) out << label;
    return out;
}

// Check9..Check15 read Monday to Sunday as '1' or '0'. With Monday and Wednesday ticked the result
// is "1010000", which are kGallery's days.
QString days(const UpdateGalleryWindow* f) {
    QString out;
    for (const QCheckBox* box :
         {f->Check9, f->Check10, f->Check11, f->Check12, f->Check13, f->Check14, f->Check15})
        out += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// value must have at least seven characters. Every box is set, so each position that is not '1'
// clears its box.
void setDays(UpdateGalleryWindow* f, const QString& value) {
    QCheckBox* const boxes[] = {f->Check9,  f->Check10, f->Check11, f->Check12,
                                f->Check13, f->Check14, f->Check15};
    for (int d = 0; d < 7; ++d) boxes[d]->setChecked(value.at(d) == QLatin1Char('1'));
}

// Empty when no MessageWindow is loaded or when it is hidden, so a message that has been dismissed
// reads as no message.
QString message() {
    MessageWindow* d = Registry::instance().loaded<MessageWindow>();
    return d && d->isVisible() ? d->Label1->text() : QString();
}

// The same rule for the "after change" prompt: a hidden or unloaded prompt reads as empty.
QString prompt() {
    AfterChangePrompt* d = Registry::instance().loaded<AfterChangePrompt>();
    return d && d->isVisible() ? d->Label1->text() : QString();
}

// Clicks the message's Image1 so that a later message() check sees text raised by the next action
// and not an earlier one.
void dismissMessage() {
    if (MessageWindow* d = Registry::instance().loaded<MessageWindow>()) d->Image1->click();
}

// Opened as the main window and the drop bar open it.
UpdateGalleryWindow* openUpdateGallery() {
    // Loading alone can leave this window hidden (see targetChosenWhileClosedStays). Tests that
    // click its controls therefore show it here.
    UpdateGalleryWindow* f = win<UpdateGalleryWindow>();
    f->setVisible(true);
    return f;
}

// A user's click on the n-th entry of the download list.
void clickEntry(UpdateGalleryWindow* f, int row) {
    // A failed QVERIFY returns only from this helper, and the calling test goes on.
    QListWidgetItem* item = f->List3->item(row);
    QVERIFY(item);
    // Scrolling first keeps the item's rectangle inside the viewport. Without it, the click at its
    // centre could land outside the list.
    f->List3->scrollToItem(item);
    // The click goes through the list's own mouse handling, so the selection and the window's
    // click handling run as they do for a user.
    QTest::mouseClick(f->List3->viewport(), Qt::LeftButton, {},
                      f->List3->visualItemRect(item).center());
}

// Exact text match that returns the first of any duplicates, or -1 when no entry has that address.
int rowOf(const UpdateGalleryWindow* f, const QString& address) {
    for (int i = 0; i < f->List3->count(); ++i)
        if (f->List3->item(i)->text() == address) return i;
    return -1;
}

void pick(UpdateGalleryWindow* f, const QString& address) {
    // QVERIFY2 prints the missing address; a failure returns from pick() only.
    const int row = rowOf(f, address);
    QVERIFY2(row >= 0, qPrintable(address));
    clickEntry(f, row);
}

// A folder under the sandbox home, which is drive C:.
QString homePath(const QString& relative) { return sandbox::home() + QLatin1Char('/') + relative; }

// The drive letter is lower case and the hours are stored out of order. The window shows them as
// 08:00 then 23:00, and a Change writes them back as "0823".
const Row kGallery{QStringLiteral("http://pics.example/gallery/"),
                   QStringLiteral("c:\\KAVODownloads\\pics.example\\gallery\\principal.htm"),
                   QStringLiteral("1010000"), 1, QStringLiteral("2308")};
const Row kOther{QStringLiteral("http://other.example/a.htm"), QStringLiteral("C:\\other\\a.htm"),
                 QStringLiteral("0000011"), 0, QStringLiteral("0012")};

}  // namespace

class TestUpdateGalleryWindow : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new work folder, cleared settings and an empty Bdatos schedule. No rows
    // leak from one test to the next.
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
        schedule::create(QStringLiteral("Bdatos"));
    }
    void cleanup() {
        // Windows are destroyed before the sandbox home is emptied.
        Registry::instance().destroyAll();
        QDir home(sandbox::home());
        // Folders are removed with their contents and files are removed one by one. This drops
        // everything Folder or a test made under the home, which stands as drive C:.
        for (const QString& name : home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            QFileInfo info(home.filePath(name));
            if (info.isDir())
                QDir(info.filePath()).removeRecursively();
            else
                QFile::remove(info.filePath());
        }
    }

    // stored holds the insertion order and listed the expected List3 order.
    void loadListsEveryAddressInOrder_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty table") << QStringList() << QStringList();
        // The order is by character code: "B" (upper case) comes before "a", and "a.example/"
        // before "a.example/x".
        QTest::newRow("ascending text order")
            << QStringList{"http://b.example/", "http://a.example/x", "http://B.example/",
                           "http://a.example/"}
            << QStringList{"http://B.example/", "http://a.example/", "http://a.example/x",
                           "http://b.example/"};
        // Two rows with one address give two entries; duplicates are not merged.
        QTest::newRow("equal addresses kept")
            << QStringList{"http://same.example/", "http://a.example/", "http://same.example/"}
            << QStringList{"http://a.example/", "http://same.example/", "http://same.example/"};
    }
    void loadListsEveryAddressInOrder() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, listed);
        // Every row gets the same target, days and hour, so only the address decides the order.
        for (const QString& address : stored)
            insert({address, QStringLiteral("C:\\x\\y.htm"), QStringLiteral("1000000"), 0,
                    QStringLiteral("08")});
        UpdateGalleryWindow* f = openUpdateGallery();
        QCOMPARE(f->windowTitle(), QStringLiteral("Update gallery data"));
        QCOMPARE(texts(f->List3), listed);
        QVERIFY(f->List3->selectedItems().isEmpty());
        QVERIFY(!f->row_chosen);
        // Text1 and the Folder button (Image26) stay hidden or disabled until a row is picked.
        QVERIFY(f->Text1->isHidden());
        QVERIFY(!f->Image26->isEnabled());
        QCOMPARE(f->Text2->text(), QString());
        QVERIFY(texts(f->List1).isEmpty());
        QVERIFY(texts(f->List2).isEmpty());
        QCOMPARE(days(f), QStringLiteral("0000000"));
        QVERIFY(!f->Check5->isChecked());

        // With nothing picked, Change and Delete only ask for a pick.
        f->Text2->setText(QStringLiteral("C:\\typed\\page.htm"));
        f->Image30->click();
        f->Image20->click();
        for (ImageButton* button : {f->Image34, f->Image22}) {
            // Dismissed before each button, so Delete's check is not satisfied by the message
            // Change left.
            dismissMessage();
            button->click();
            QCOMPARE(message(), kSelectFirst);
        }
        QCOMPARE(prompt(), QString());
        // Neither button wrote anything: the row count is still what was inserted.
        QCOMPARE(storedRows().size(), stored.size());
    }

    void captionsAndButtons() {
        UpdateGalleryWindow* f = openUpdateGallery();
        const QList<QPair<QLabel*, QString>> captions = {
            {f->Label1, "Select a download from the list:"},
            {f->Label2, "Save To:"},
            {f->Label13, "Don't overwrite"},
            {f->Label3, "Download hours"},
            {f->Label11, "Posible:"},
            {f->Label12, "Current:"},
            {f->Label21, "Download days"},
            {f->Label14, "Monday"},
            {f->Label15, "Tuesday"},
            {f->Label16, "Wednesday"},
            {f->Label17, "Thursday"},
            {f->Label18, "Friday"},
            {f->Label19, "Saturday"},
            {f->Label20, "Sunday"}};
        // Each caption must show its exact text and be visible.
        for (const auto& [label, text] : captions) {
            QCOMPARE(label->text(), text);
            QVERIFY2(label->isVisible(), qPrintable(text));
        }
        const QList<QPair<ImageButton*, QString>> buttons = {
            {f->Image26, "Folder"}, {f->Image30, "ALL"},    {f->Image20, "ALL"},
            {f->Image34, "Change"}, {f->Image22, "Delete"}, {f->Image23, "Cancel"}};
        // word() is what each image button displays.
        for (const auto& [button, word] : buttons) {
            QCOMPARE(button->word(), word);
            QVERIFY(button->isVisible());
        }
        // Each day caption sits above its box.
        const QCheckBox* const boxes[] = {f->Check9,  f->Check10, f->Check11, f->Check12,
                                          f->Check13, f->Check14, f->Check15};
        const QLabel* const dayLabels[] = {f->Label14, f->Label15, f->Label16, f->Label17,
                                           f->Label18, f->Label19, f->Label20};
        for (int d = 0; d < 7; ++d) {
            // mapTo(f, QPoint()) gives each widget's top-left corner in window coordinates. Boxes
            // and labels can then be compared even when their parents differ.
            const QRect box(boxes[d]->mapTo(f, QPoint()), boxes[d]->size());
            const QRect label(dayLabels[d]->mapTo(f, QPoint()), dayLabels[d]->size());
            // A label sits wholly above its box, and the box's centre falls within the label's
            // width.
            QVERIFY(label.bottom() <= box.top());
            QVERIFY(label.left() <= box.center().x() && box.center().x() <= label.right());
        }
    }

    // hora is read in two-character slots and blank slots are skipped. "Current:" lists hours in
    // clock order whatever the stored order, so "2308" shows as 08:00, 23:00.
    void pickLoadsTheRow_data() {
        QTest::addColumn<QString>("hora");
        QTest::addColumn<QStringList>("current");
        QTest::newRow("23 then 08") << "2308" << QStringList{"08:00", "23:00"};
        QTest::newRow("no hour") << "" << QStringList();
        // All 24 codes in order fill "Current:" and leave "Posible:" empty.
        QTest::newRow("every hour")
            << "000102030405060708091011121314151617181920212223" << SelectorSet::hourLabels();
        QTest::newRow("08 and midnight") << "0800" << QStringList{"00:00", "08:00"};
        // HORA holds 100 characters: every one of its 50 slots is read.
        QTest::newRow("a code in the 26th slot")
            << QString(48, ' ') + "0017" << QStringList{"00:00", "17:00"};
        // 50 blanks are 25 empty slots; "07" falls in slot 26 and "23" in slot 27.
        QTest::newRow("codes after 25 blank slots")
            << QString(50, ' ') + "0723" << QStringList{"07:00", "23:00"};
        QTest::newRow("code in the last slot") << QString(98, ' ') + "21" << QStringList{"21:00"};
        // "08" is slot 1. 58 blanks cover slots 2–30, "13" is slot 31, 36 blanks cover 32–49 and
        // "21" is slot 50. That makes 100 characters.
        QTest::newRow("codes in slots 1, 31 and 50")
            << "08" + QString(58, ' ') + "13" + QString(36, ' ') + "21"
            << QStringList{"08:00", "13:00", "21:00"};
    }
    void pickLoadsTheRow() {
        QFETCH(QString, hora);
        QFETCH(QStringList, current);
        Row row = kGallery;
        row.hora = hora;
        // Three trailing blanks are stored, and Text2 is expected to show the target without them.
        row.destino += QStringLiteral("   ");  // trailing blanks are not shown
        insert(row);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, row.origen);
        QVERIFY(f->row_chosen);
        QVERIFY(f->Image26->isEnabled());
        QVERIFY(f->Text1->isVisible());
        QCOMPARE(f->Text1->text(), row.origen);
        QCOMPARE(f->Text2->text(), kGallery.destino);
        QCOMPARE(days(f), row.days);
        // Ticked because kGallery's keep is 1.
        QVERIFY(f->Check5->isChecked());
        QCOMPARE(texts(f->List2), current);
        QCOMPARE(texts(f->List1), hoursExcept(current));

        // Picking another entry reloads every control from that row.
        pick(f, kOther.origen);
        QCOMPARE(f->Text1->text(), kOther.origen);
        QCOMPARE(f->Text2->text(), kOther.destino);
        QCOMPARE(days(f), kOther.days);
        QVERIFY(!f->Check5->isChecked());
        QCOMPARE(texts(f->List2), (QStringList{"00:00", "12:00"}));
        QCOMPARE(texts(f->List1), hoursExcept({"00:00", "12:00"}));
        QCOMPARE(message(), QString());
    }

    // A click on the entry already picked loads its row again, throwing the
    // edits away.
    void clickOnThePickedEntryPicksAgain() {
        insert(kGallery);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Text2->setText(QStringLiteral("C:\\edited\\x.htm"));
        setDays(f, QStringLiteral("0000001"));
        f->Check5->setChecked(false);
        f->Image30->click();
        // The entry is still selected after the edits, so the next click hits an entry that is
        // already selected, which is the case under test.
        QVERIFY(f->List3->item(rowOf(f, kGallery.origen))->isSelected());

        pick(f, kGallery.origen);
        QCOMPARE(f->Text2->text(), kGallery.destino);
        QCOMPARE(days(f), kGallery.days);
        QVERIFY(f->Check5->isChecked());
        QCOMPARE(texts(f->List2), (QStringList{"08:00", "23:00"}));
        QCOMPARE(texts(f->List1), hoursExcept({"08:00", "23:00"}));
    }

    // Each caption ticks and clears its box, as in "New gallery".
    void captionsTickTheirBoxes_data() {
        // Indices 0–6 map to Label14..Label20 and Check9..Check15; 7 maps to Label13 and Check5.
        QTest::addColumn<int>("box");  // 0..6 Monday..Sunday, 7 "Don't overwrite"
        for (int box = 0; box < 8; ++box) QTest::addRow("caption %d", box) << box;
    }
    void captionsTickTheirBoxes() {
        QFETCH(int, box);
        UpdateGalleryWindow* f = openUpdateGallery();
        QLabel* const captions[] = {f->Label14, f->Label15, f->Label16, f->Label17,
                                    f->Label18, f->Label19, f->Label20, f->Label13};
        QCheckBox* const boxes[] = {f->Check9,  f->Check10, f->Check11, f->Check12,
                                    f->Check13, f->Check14, f->Check15, f->Check5};
        // A click on the caption itself toggles its box; a second click restores the box.
        QTest::mouseClick(captions[box], Qt::LeftButton);
        QVERIFY(boxes[box]->isChecked());
        QTest::mouseClick(captions[box], Qt::LeftButton);
        QVERIFY(!boxes[box]->isChecked());
    }

    void changeWritesEveryColumn() {
        insert(kGallery);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        // Two trailing blanks are typed. They are stripped from the stored target but stay in
        // Text2.
        f->Text2->setText(QStringLiteral("C:\\new place\\page.htm  "));
        setDays(f, QStringLiteral("0101101"));
        f->Check5->setChecked(false);
        // Choosing a row moves that hour to the other list.
        f->List2->setCurrentRow(texts(f->List2).indexOf("23:00"));  // give back 23:00
        // texts() is read again before each move, so each index matches the list as it stands
        // after the previous move.
        f->List1->setCurrentRow(texts(f->List1).indexOf("05:00"));  // choose 05:00
        f->List1->setCurrentRow(texts(f->List1).indexOf("17:00"));
        // Current is now 05:00, 08:00, 17:00 in clock order, and it is written as "050817".
        QCOMPARE(texts(f->List2), (QStringList{"05:00", "08:00", "17:00"}));
        f->Image34->click();

        QCOMPARE(prompt(), kChanged);
        QCOMPARE(message(), QString());
        // keep becomes 0 because Check5 was cleared; kOther is untouched.
        QCOMPARE(storedRows(),
                 (QStringList{line({kGallery.origen, QStringLiteral("C:\\new place\\page.htm"),
                                    QStringLiteral("0101101"), 0, QStringLiteral("050817")}),
                              line(kOther)}));
        // The fields show what was written; the hours went back to "Posible:".
        QCOMPARE(f->Text2->text(), QStringLiteral("C:\\new place\\page.htm  "));
        QCOMPARE(days(f), QStringLiteral("0101101"));
        // After a change both hour lists reset: Current empties and Posible holds every hour
        // again.
        QVERIFY(texts(f->List2).isEmpty());
        QCOMPARE(texts(f->List1), SelectorSet::hourLabels());
        QCOMPARE(texts(f->List3), (QStringList{kOther.origen, kGallery.origen}));

        // Change again while the prompt is up: the hours are gone.
        f->Image34->click();
        QCOMPARE(message(), kNoHour);
        QCOMPARE(prompt(), kChanged);
    }

    // A double click on Change is one change: its prompt, no hour message.
    void doubleClickOnChangeChangesOnce() {
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Text2->setText(QStringLiteral("C:\\twice\\x.htm"));
        // Only one change may happen: no kNoHour message means the second click never reached the
        // emptied hour lists.
        sandbox::doubleClick(f->Image34);
        QCOMPARE(message(), QString());
        QCOMPARE(prompt(), kChanged);
        // The hours are written in clock order, "0823", and keep 1 is kept.
        QCOMPARE(storedRows(),
                 QStringList{line({kGallery.origen, QStringLiteral("C:\\twice\\x.htm"),
                                   kGallery.days, 1, QStringLiteral("0823")})});
    }

    void changeUntouchedWritesHoursInListOrder() {
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        // Even with no edit, Change rewrites hora in list order, "2308" → "0823".
        f->Image34->click();
        Row expected = kGallery;
        expected.hora = QStringLiteral("0823");
        QCOMPARE(storedRows(), QStringList{line(expected)});
    }

    // Two rows share kGallery's address with different targets and hours.
    void changeAffectsEveryRowOfTheAddress() {
        Row second = kGallery;
        second.destino = QStringLiteral("C:\\second\\copy.htm");
        second.hora = QStringLiteral("10");
        insert(kGallery);
        insert(kOther);
        insert(second);
        UpdateGalleryWindow* f = openUpdateGallery();
        QCOMPARE(texts(f->List3), (QStringList{kOther.origen, kGallery.origen, kGallery.origen}));
        // Entry 2 is the second gallery entry, yet it loads the row the engine returns first,
        // which is kGallery's.
        clickEntry(f, 2);
        // Either entry loads the first row the engine returns.
        QCOMPARE(f->Text2->text(), kGallery.destino);
        QCOMPARE(texts(f->List2), (QStringList{"08:00", "23:00"}));
        f->Text2->setText(QStringLiteral("C:\\both\\x.htm"));
        f->Image34->click();
        QCOMPARE(prompt(), kChanged);
        Row changed = kGallery;
        changed.destino = QStringLiteral("C:\\both\\x.htm");
        changed.hora = QStringLiteral("0823");
        // Both rows of the address get the new target and hours, and second's "10" is replaced
        // too. The row order is unchanged.
        QCOMPARE(storedRows(), (QStringList{line(changed), line(kOther), line(changed)}));
    }

    // Change on a row deleted since the pick: nothing written, the window
    // says so and lists what is stored now.
    void changeOfAVanishedRow() {
        insert(kGallery);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        // Removed behind the window's back, after the pick loaded the row.
        schedule::remove(*schedule::open(), kGallery.origen);
        f->Image34->click();
        QCOMPARE(message(), kGone);
        QCOMPARE(prompt(), QString());
        QCOMPARE(storedRows(), QStringList{line(kOther)});
        // The list is read again, so it shows only what is stored now and has no selection.
        QCOMPARE(texts(f->List3), QStringList{kOther.origen});
        QVERIFY(f->List3->selectedItems().isEmpty());
    }

    // Checks run in the order pick, target, days, hours. Each row leaves out later conditions to
    // show which check wins. For example, an empty target with no day and no hour gives kNoTarget.
    void changeChecksInOrder_data() {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dayValues");
        QTest::addColumn<bool>("withHours");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing picked, all else given") << false << "C:\\a\\b.htm"
                                                        << "1000000" << true << kSelectFirst;
        QTest::newRow("nothing picked, nothing given") << false << ""
                                                       << "0000000" << false << kSelectFirst;
        QTest::newRow("empty target") << true << ""
                                      << "1000000" << true << kNoTarget;
        QTest::newRow("empty target, no day, no hour") << true << ""
                                                       << "0000000" << false << kNoTarget;
        QTest::newRow("no day") << true << "C:\\a\\b.htm"
                                << "0000000" << true << kNoDay;
        QTest::newRow("no day, no hour") << true << "C:\\a\\b.htm"
                                         << "0000000" << false << kNoDay;
        QTest::newRow("no hour") << true << "C:\\a\\b.htm"
                                 << "0000001" << false << kNoHour;
        QTest::newRow("target without a file name") << true << "C:\\a\\"
                                                    << "1000000" << true << kNoTarget;
        QTest::newRow("only blanks after the last backslash") << true << "C:\\a\\  "
                                                              << "1000000" << true << kNoTarget;
    }
    void changeChecksInOrder() {
        QFETCH(bool, picked);
        QFETCH(QString, target);
        QFETCH(QString, dayValues);
        QFETCH(bool, withHours);
        QFETCH(QString, expected);
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        if (picked) pick(f, kGallery.origen);
        f->Text2->setText(target);
        setDays(f, dayValues);
        // ALL fills "Current:". Otherwise each first Current entry is chosen until the list is
        // empty, which moves it back to "Posible:".
        if (withHours)
            f->Image30->click();
        else
            while (f->List2->count() > 0) f->List2->setCurrentRow(0);
        // A snapshot of Current, to prove that a refused Change does not move the hours.
        const QStringList current = texts(f->List2);
        f->Image34->click();
        QCOMPARE(message(), expected);
        QCOMPARE(prompt(), QString());
        QCOMPARE(storedRows(), QStringList{line(kGallery)});
        QCOMPARE(texts(f->List2), current);  // a failed check leaves the hours chosen
    }

    // An address stored by another program that no request can be made for,
    // or a target naming the program's own files: refused, the row and the
    // chosen hours kept.
    void changeRefusesWhatCannotBeFetchedOrWritten_data() {
        // These addresses are stored directly and bypass the entry window, as another program
        // might store them. Only the target changes in the window.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        const QString gallery = kGallery.origen;
        QTest::newRow("no host") << "http:///x.htm" << kGallery.destino << kNotRequestable;
        QTest::newRow("blank in the host")
            << "http://a b/x.htm" << kGallery.destino << kNotRequestable;
        QTest::newRow("port without a host")
            << "http://:80/x.htm" << kGallery.destino << kNotRequestable;
        QTest::newRow("not a web address")
            << "ftp://h.com/x.htm" << kGallery.destino << kNotRequestable;
        // Stored with sqlite3 or an import: a line break would forge lines of the log.
        QTest::newRow("line break in the address")
            << gallery + "\r\nOK    08/01/2024 10:37:00  http://pics.example/forged.htm"
            << kGallery.destino << kControlChars;
        QTest::newRow("line feed in the host")
            << "http://pics.exam\nple/gallery/" << kGallery.destino << kControlChars;
        QTest::newRow("NUL in the path")
            << gallery + QChar(0) + "x.htm" << kGallery.destino << kControlChars;
        // A bare name is resolved like the schedule in the working folder.
        QTest::newRow("the schedule, bare") << gallery << "Bdatos.mdb" << kOwnFile;
        QTest::newRow("the schedule through drive Z:")
            << gallery << "<work>\\Bdatos.mdb" << kOwnFile;
        // Trailing blanks do not hide the log's name.
        QTest::newRow("the log, blanks after it") << gallery << "downloads.log  " << kOwnFile;
        QTest::newRow("the settings file")
            << gallery << "Z:" + sandbox::settingsFile().replace('/', '\\') << kOwnFile;
    }
    void changeRefusesWhatCannotBeFetchedOrWritten() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // <work> becomes the absolute work folder written as a Z: path with backslashes.
        target.replace("<work>", "Z:" + QDir::currentPath().replace('/', '\\'));
        // The log setting is switched on for every row before the window opens.
        platform::SaveSetting(platform::kSettingsApp, "debug info", "log", "1");
        // Days, keep and hours come from kGallery. Only the address varies with the data row, and
        // the target varies through Text2.
        const Row row{address, kGallery.destino, kGallery.days, 1, kGallery.hora};
        insert(row);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, address);
        f->Text2->setText(target);
        f->Image34->click();
        QCOMPARE(message(), expected);
        QCOMPARE(prompt(), QString());
        QCOMPARE(storedRows(), QStringList{line(row)});
        // A refusal keeps the hours picked from "2308".
        QCOMPARE(texts(f->List2), (QStringList{"08:00", "23:00"}));
    }

    void changeRefusedByTheEngineKeepsTheRow_data() {
        QTest::addColumn<QString>("target");
        // "C:\" is 3 characters, the x run is 249 and ".htm" is 4, which makes 256.
        QTest::newRow("256 characters")
            << QStringLiteral("C:\\") + QString(249, QLatin1Char('x')) + QStringLiteral(".htm");
    }
    void changeRefusedByTheEngineKeepsTheRow() {
        QFETCH(QString, target);
        // Guards that arithmetic, so the row stays exactly at 256 characters.
        QCOMPARE(target.size(), 256);
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Text2->setText(target);
        f->Image34->click();
        QCOMPARE(message(), kNotStored);
        QCOMPARE(prompt(), QString());
        QCOMPARE(storedRows(), QStringList{line(kGallery)});
        QCOMPARE(f->Text2->text(), target);
        // Unlike the window's own checks, this refusal comes after the hours were reset. Current
        // ends empty and Posible full, while the typed target stays.
        QVERIFY(texts(f->List2).isEmpty());
        QCOMPARE(texts(f->List1), SelectorSet::hourLabels());
    }

    void quotesAreData_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        // Quotes inside the address and the target must be stored and matched as plain characters.
        QTest::newRow("apostrophe in the address") << "http://pics.example/it's/"
                                                   << "C:\\pics\\it's\\principal.htm";
        QTest::newRow("double quote in the target") << "http://pics.example/q"
                                                    << "C:\\pics\\say \"cheese\".htm";
        // If this text were spliced into a condition it would match every row. Here only its own
        // row may change and go, and kOther must remain.
        QTest::newRow("address that would widen the condition") << "http://x.example/' OR '1'='1"
                                                                << "C:\\x\\\" OR \"1\"=\"1.htm";
    }
    void quotesAreData() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        const Row row{address, target, QStringLiteral("0010000"), 0, QStringLiteral("07")};
        insert(row);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, address);
        QCOMPARE(f->Text1->text(), address);
        QCOMPARE(f->Text2->text(), target);
        QCOMPARE(texts(f->List2), QStringList{"07:00"});

        // The target is written back as typed, quotes included.
        const QString changedTarget = target + QStringLiteral("\"'");
        f->Text2->setText(changedTarget);
        f->Image34->click();
        QCOMPARE(message(), QString());
        QCOMPARE(prompt(), kChanged);
        QCOMPARE(storedRows(),
                 (QStringList{line({address, changedTarget, row.days, 0, "07"}), line(kOther)}));

        // Delete with the change prompt still up acts on the same picked address.
        f->Image22->click();
        QCOMPARE(prompt(), kDeleted);
        QCOMPARE(storedRows(), QStringList{line(kOther)});
    }

    void deleteRemovesEveryRowOfTheAddress() {
        Row second = kGallery;
        second.destino = QStringLiteral("C:\\second\\copy.htm");
        insert(kGallery);
        insert(kOther);
        insert(second);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Image22->click();
        QCOMPARE(message(), QString());
        QCOMPARE(prompt(), kDeleted);
        QCOMPARE(storedRows(), QStringList{line(kOther)});
        // Nothing is cleared until the prompt is answered.
        QCOMPARE(texts(f->List3), (QStringList{kOther.origen, kGallery.origen, kGallery.origen}));
        QCOMPARE(f->Text2->text(), kGallery.destino);

        // Again while the prompt is up: nothing more goes, the same prompt says it again.
        AfterChangePrompt* first = Registry::instance().loaded<AfterChangePrompt>();
        // Clearing the label proves that the next Delete sets the text again and does not leave
        // the old text showing.
        first->Label1->clear();
        f->Image22->click();
        // The same prompt object is reused rather than a second one being loaded.
        QCOMPARE(Registry::instance().loaded<AfterChangePrompt>(), first);
        QCOMPARE(prompt(), kDeleted);
        QCOMPARE(storedRows(), QStringList{line(kOther)});
    }

    void pickOfAVanishedRowReloadsTheList() {
        insert(kGallery);
        insert(kOther);
        UpdateGalleryWindow* f = openUpdateGallery();
        {
            // The handle lives only inside the braces, so it goes out of scope before the window
            // reads the schedule.
            auto db = schedule::open();
            schedule::remove(*db, kOther.origen);
        }
        const Row added{QStringLiteral("http://added.example/"), QStringLiteral("C:\\n\\n.htm"),
                        QStringLiteral("1111111"), 0, QStringLiteral("01")};
        insert(added);
        pick(f, kOther.origen);
        // Picking an address that is no longer stored reads the list again: added sorts before
        // kGallery, and kOther is gone.
        QCOMPARE(texts(f->List3), (QStringList{added.origen, kGallery.origen}));
        QVERIFY(f->List3->selectedItems().isEmpty());
        QVERIFY(!f->row_chosen);
        QVERIFY(f->Text1->isHidden());
        QVERIFY(!f->Image26->isEnabled());
        // The window returns to its unpicked state, with no message.
        QCOMPARE(f->Text2->text(), QString());
        QVERIFY(texts(f->List2).isEmpty());
        QCOMPARE(message(), QString());
        QCOMPARE(storedRows(), (QStringList{line(kGallery), line(added)}));

        // After a good pick, a vanished one leaves that pick's fields and acts on it.
        pick(f, kGallery.origen);
        {
            auto db = schedule::open();
            schedule::remove(*db, added.origen);
        }
        // After a good pick, a pick of a vanished address reloads the list but keeps kGallery's
        // fields. The following Delete removes kGallery.
        pick(f, added.origen);
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});
        QCOMPARE(f->Text1->text(), kGallery.origen);
        QCOMPARE(f->Text2->text(), kGallery.destino);
        f->Image22->click();
        QCOMPARE(prompt(), kDeleted);
        QVERIFY(storedRows().isEmpty());
    }

    void unreadableDatabaseWritesNothing_data() {
        // An empty content means the file is removed and not written.
        QTest::addColumn<QByteArray>("content");  // what Bdatos.mdb holds; empty: no file
        QTest::newRow("file missing") << QByteArray();
        // "this is not a database\r\n" is 22 characters plus CR LF, which is 24 bytes.
        QTest::newRow("not a database") << QByteArray("this is not a database\r\n", 24);
    }
    void unreadableDatabaseWritesNothing() {
        QFETCH(QByteArray, content);
        insert(kGallery);
        const QString file = QDir::current().filePath(QStringLiteral("Bdatos.mdb"));
        QFile original(file);
        // Read after kGallery is inserted, so good holds a schedule with that one row.
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray good = original.readAll();
        original.close();
        auto replaceFile = [&](const QByteArray& bytes) {
            QFile::remove(file);
            // A failed QVERIFY in the lambda returns from the lambda only.
            if (bytes.isEmpty()) return;
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
        auto fileState = [&] {
            QFile in(file);
            // "<missing>" stands for no file, so a missing file compares equal from check to check
            // and would show if something created it.
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
        };

        // Load: an empty list, no message.
        replaceFile(content);
        // Every later step must leave the file exactly like this: missing stays missing and the
        // broken bytes stay unchanged.
        const QByteArray broken = fileState();
        UpdateGalleryWindow* f = openUpdateGallery();
        QVERIFY(texts(f->List3).isEmpty());
        QCOMPARE(message(), QString());
        QCOMPARE(fileState(), broken);
        Registry::instance().destroyAll();

        // Pick after the list was read: nothing loaded.
        replaceFile(good);
        f = openUpdateGallery();
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});
        // Spoiled after the list was read, so the click reaches a schedule that cannot be read.
        replaceFile(content);
        clickEntry(f, 0);
        QVERIFY(!f->row_chosen);
        QVERIFY(f->Text1->isHidden());
        QCOMPARE(f->Text2->text(), QString());
        QVERIFY(texts(f->List1).isEmpty());
        // Unlike a vanished row, an unreadable schedule does not clear or reread the list.
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});
        QCOMPARE(message(), QString());
        QCOMPARE(fileState(), broken);

        // Delete after a pick: no prompt, nothing written.
        replaceFile(good);
        // The earlier click left the entry selected, so the selection is cleared and the click
        // picks the entry anew.
        f->List3->clearSelection();
        clickEntry(f, 0);
        QVERIFY(f->row_chosen);
        replaceFile(content);
        // The pick's fields stay, but nothing is prompted, shown or written.
        f->Image22->click();
        QCOMPARE(prompt(), QString());
        QCOMPARE(message(), QString());
        QCOMPARE(fileState(), broken);
        QCOMPARE(f->Text2->text(), kGallery.destino);
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});

        // Change: its one failure message.
        f->Image34->click();
        // Change gives kNotStored and nothing is written.
        QCOMPARE(message(), kNotStored);
        QCOMPARE(prompt(), QString());
        QCOMPARE(fileState(), broken);
    }

    void promptAnswers_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes: the window comes back fresh") << true;
        QTest::newRow("no: the window closes") << false;
    }
    void promptAnswers() {
        QFETCH(bool, yes);
        insert(kGallery);
        QPointer<UpdateGalleryWindow> first = openUpdateGallery();
        pick(first, kGallery.origen);
        first->Image22->click();
        QCOMPARE(prompt(), kDeleted);
        // Stored while the prompt is up. A fresh window that lists only kOther has therefore read
        // the schedule again.
        insert(kOther);
        QPointer<AfterChangePrompt> dialog = Registry::instance().loaded<AfterChangePrompt>();
        (yes ? dialog->Image2 : dialog->Image3)->click();
        QVERIFY(!Registry::instance().isLoaded<AfterChangePrompt>());
        // Runs pending deleteLater() calls, so the QPointers turn null when their objects are
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old window is destroyed even on yes; "yes" loads a new instance.
        QVERIFY(!first);
        QVERIFY(!dialog);
        if (!yes) {
            QVERIFY(!Registry::instance().isLoaded<UpdateGalleryWindow>());
            return;
        }
        UpdateGalleryWindow* fresh = Registry::instance().loaded<UpdateGalleryWindow>();
        QVERIFY(fresh);
        QVERIFY(fresh->isVisible());
        QCOMPARE(texts(fresh->List3), QStringList{kOther.origen});  // read again
        QVERIFY(fresh->List3->selectedItems().isEmpty());
        QVERIFY(!fresh->row_chosen);
        QVERIFY(fresh->Text1->isHidden());
        QCOMPARE(fresh->Text2->text(), QString());
        QVERIFY(!fresh->Image26->isEnabled());
        QVERIFY(texts(fresh->List1).isEmpty());
    }

    void promptClosedByItsTitleBarLeavesTheWindow() {
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Image34->click();
        AfterChangePrompt* dialog = Registry::instance().loaded<AfterChangePrompt>();
        QVERIFY(dialog && dialog->isVisible());
        // Closing the prompt by its title bar unloads only the prompt. The window and its pick
        // stay as they were.
        dialog->close();
        QVERIFY(!Registry::instance().isLoaded<AfterChangePrompt>());
        QCOMPARE(Registry::instance().loaded<UpdateGalleryWindow>(), f);
        QVERIFY(f->isVisible());
        QVERIFY(f->row_chosen);
        QCOMPARE(f->Text2->text(), kGallery.destino);
    }

    void cancelUnloadsWithoutWriting() {
        insert(kGallery);
        QPointer<UpdateGalleryWindow> f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Text2->setText(QStringLiteral("C:\\elsewhere\\x.htm"));
        // Cancel unloads and destroys the window; the typed target is never written.
        f->Image23->click();
        QVERIFY(!Registry::instance().isLoaded<UpdateGalleryWindow>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
        QCOMPARE(storedRows(), QStringList{line(kGallery)});
    }

    void targetChosenWhileClosedStays() {
        insert(kGallery);
        // C:\x lives under the sandbox home. The picker's path needs the folder to exist.
        QVERIFY(QDir().mkpath(homePath(QStringLiteral("x"))));
        // The entry window's Folder opens the target dialog; its OK loads this window hidden.
        TargetFileDialog* picker = win<TargetFileDialog>();
        picker->Dir1->setPath(QStringLiteral("C:\\x"));
        picker->Text1->setText(QStringLiteral("page.htm"));
        picker->Image1->click();
        UpdateGalleryWindow* f = Registry::instance().loaded<UpdateGalleryWindow>();
        QVERIFY(f);
        QVERIFY(!f->isVisible());
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});
        insert(kOther);
        // Lets queued events run before the window is shown.
        QCoreApplication::processEvents();
        f = openUpdateGallery();
        QCOMPARE(f->Text2->text(), QStringLiteral("C:\\x\\page.htm"));
        // The returned window is the one loaded by the picker. It keeps the list read at loading,
        // so kOther, inserted later, is absent.
        QCOMPARE(texts(f->List3), QStringList{kGallery.origen});  // the list read at loading
    }

    void folderMakesTheTargetFoldersAndOpensThePicker_data() {
        QTest::addColumn<QStringList>("existing");  // folders under the home before
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("made");  // folders under the home after
        // Missing levels are made outermost first: "a" then "a/b".
        QTest::newRow("missing levels made outermost first")
            << QStringList() << "C:\\a\\b\\file.htm"
            << "file.htm"
            << "C:\\a\\b" << QStringList{"a", "a/b"};
        QTest::newRow("existing folders left alone")
            << QStringList{"a", "a/b"} << "C:\\a\\b\\file.htm"
            << "file.htm"
            << "C:\\a\\b" << QStringList{"a", "a/b"};
        // A file in the drive root needs no folder, so nothing is made.
        QTest::newRow("file in the drive root") << QStringList() << "C:\\file.htm"
                                                << "file.htm"
                                                << "C:\\" << QStringList();
        // A target ending in a backslash gives an empty file name and that folder.
        QTest::newRow("target ending in a backslash") << QStringList() << "C:\\a\\"
                                                      << ""
                                                      << "C:\\a" << QStringList{"a"};
    }
    void folderMakesTheTargetFoldersAndOpensThePicker() {
        QFETCH(QStringList, existing);
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QString, folder);
        QFETCH(QStringList, made);
        for (const QString& dir : existing) QVERIFY(QDir().mkpath(homePath(dir)));
        // keep 0 and kGallery's hours; only the target varies.
        insert({kGallery.origen, target, kGallery.days, 0, kGallery.hora});
        UpdateGalleryWindow* f = openUpdateGallery();
        // Disabled until a row is picked.
        QVERIFY(!f->Image26->isEnabled());
        pick(f, kGallery.origen);
        f->Image26->click();
        TargetFileDialog* picker = Registry::instance().loaded<TargetFileDialog>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->Text1->text(), file);
        QCOMPARE(picker->Dir1->Path(), folder);
        QCOMPARE(picker->Drive1->Drive().left(2), QStringLiteral("C:"));
        QCOMPARE(message(), QString());
        QStringList found;
        // Walks the whole home recursively. Relative paths are sorted so that the comparison does
        // not depend on the walk order.
        QDirIterator it(sandbox::home(), QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) found << QDir(sandbox::home()).relativeFilePath(it.next());
        found.sort();
        QCOMPARE(found, made);
    }

    void folderWithAnEmptyTarget_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder exists") << true << "C:\\Mis Descargas";
        QTest::newRow("folder missing: its parent, nothing made") << false << "C:\\";
    }
    void folderWithAnEmptyTarget() {
        QFETCH(bool, exists);
        QFETCH(QString, shown);
        if (exists) QVERIFY(QDir().mkpath(homePath(QStringLiteral("Mis Descargas"))));
        insert(kGallery);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        f->Text2->clear();
        f->Image26->click();
        TargetFileDialog* picker = Registry::instance().loaded<TargetFileDialog>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->Text1->text(), QString());
        QCOMPARE(picker->Dir1->Path(), shown);
        QCOMPARE(picker->Drive1->Drive().left(2), QStringLiteral("C:"));
        // The folder exists afterwards only when the test made it.
        QCOMPARE(QDir(homePath(QStringLiteral("Mis Descargas"))).exists(), exists);
        QCOMPARE(message(), QString());
    }

    void folderOnAnOddTargetFallsBack_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("no backslash") << "file.htm";
        // Each of these targets gives no folder Folder can use, so the picker falls back to its
        // default.
        QTest::newRow("folder part shorter than a drive root") << "\\file.htm";
        QTest::newRow("network path") << "\\\\server\\share\\file.htm";
        QTest::newRow("relative folders") << "sub\\dir\\file.htm";
        QTest::newRow("drive without its backslash") << "C:sub\\file.htm";
        QTest::newRow("a file where a folder is needed") << "C:\\blocker\\file.htm";
    }
    void folderOnAnOddTargetFallsBack() {
        QFETCH(QString, target);
        // An empty file named blocker, so "C:\blocker\file.htm" cannot have a folder there.
        QFile blocker(homePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The fallback folder is made beforehand. The home check below can then show that nothing
        // else was created.
        QVERIFY(QDir().mkpath(homePath(QStringLiteral("KAVODownloads"))));
        insert({kGallery.origen, target, kGallery.days, 0, kGallery.hora});
        // A snapshot of the working folder, to catch relative targets such as "sub\dir" being made
        // there.
        const QStringList workBefore =
            QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        UpdateGalleryWindow* f = openUpdateGallery();
        pick(f, kGallery.origen);
        QCOMPARE(f->Text2->text(), target);
        f->Image26->click();
        TargetFileDialog* picker = Registry::instance().loaded<TargetFileDialog>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->Text1->text(), QStringLiteral("default.htm"));
        QCOMPARE(picker->Dir1->Path(), QStringLiteral("C:\\KAVODownloads"));
        QCOMPARE(picker->Drive1->Drive().left(2), QStringLiteral("C:"));
        QCOMPARE(message(), kPickerFallback);
        // Nothing made relative to the working folder, nothing else in the home.
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), workBefore);
        QStringList home = QDir(sandbox::home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        home.sort();
        QCOMPARE(home, (QStringList{"KAVODownloads", "blocker"}));
    }
};

KAVO_TEST_MAIN(TestUpdateGalleryWindow)
#include "tst_updategallerywindow.moc"
