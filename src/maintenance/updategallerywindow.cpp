/*
 * Lets the user pick a stored download by its address, edit its target, overwrite flag, days and
 * hours, and then write the change back or delete the row from the schedule database. Load fills
 * the address list. A pick (List3_Click) reads the row first and only then fills the controls and
 * sets row_chosen, which Change and Delete both require. Change runs inputRefusal's checks in
 * order, updates the row by its address, then asks through AfterChangePrompt whether to go on;
 * Delete removes by address the same way. A SelectorSet ties the hour lists, day boxes and ALL
 * buttons together, and an event filter lets a click on the entry already selected pick it again.
 */
#include "maintenance/updategallerywindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <exception>
#include <optional>
#include <utility>

#include "controls/glyphlabel.h"
#include "pickers/rules/targetpath.h"
#include "pickers/rules/webaddress.h"
#include "maintenance/afterchangeprompt.h"
#include "notices/messagewindow.h"
#include "pickers/targetfiledialog.h"
#include "pickers/selectors.h"
#include "schedule/hours.h"
#include "schedule/ownfiles.h"
#include "schedule/schedule.h"
#include "windows/registry.h"

namespace {

// TargetFileDialog's OK fills this window's target box too.
[[maybe_unused]] const bool kTargetBoxAdded =
    TargetFileDialog::addTargetBox([] { return win<UpdateGalleryWindow>()->Text2; });

// Texts for ShowMessage and the follow-up prompt. inputRefusal returns the first that applies, in
// the order of its checks.
const QString kSelectFirst = QStringLiteral("You have to select a source from the list");
const QString kNoTarget = QStringLiteral("You have to give me a file to store the download");
const QString kNotRequestable = QStringLiteral("The URL is not a valid web address");
const QString kControlChars =
    QStringLiteral("The URL has non valid chars (a line break or another control char)");
const QString kOwnFile =
    QStringLiteral("The target is one of KV's own files (the schedule, the log or the settings)");
const QString kNoDay = QStringLiteral("A download day is needed");
const QString kNoHour = QStringLiteral("A download hour is needed");
const QString kNotStored = QStringLiteral("The file name has non valid chars.");
const QString kGone = QStringLiteral("The download does not exist any more.");
const QString kChanged =
    QStringLiteral("Download changed.\r\n\r\nAre you going to change more downloads?");
const QString kDeleted =
    QStringLiteral("Download deleted.\r\n\r\nAre you going to delete more downloads?");
// Handed to TargetFileDialog::OpenFor together with the current target text.
const QString kEmptyTargetFolder = QStringLiteral("C:\\Mis Descargas");

// A raised, styled frame holds each section, so the five sections read as separate panels.
QFrame* newPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

// Copies the label's own font and only turns on bold, so the headings keep the window's font size.
QLabel* newHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// Stacks five panels (source, target, hours, days, buttons) in one vertical layout. Only the
// source panel has stretch 1, so extra height goes to the download list.
UpdateGalleryWindow::UpdateGalleryWindow() {
    setObjectName(QStringLiteral("UpdateGalleryWindow"));
    setWindowTitle(QStringLiteral("Update gallery data"));

    // Source
    QFrame* source = newPanel(this);
    Label1 = newHeading(QStringLiteral("Select a download from the list:"), source);
    List3 = new QListWidget(source);
    List3->setSelectionMode(QAbstractItemView::SingleSelection);
    List3->setSortingEnabled(false);  // kept in order by the sorted insertion of Load
    List3->setMinimumHeight(110);
    Text1 = new QLineEdit(source);
    Text1->setReadOnly(true);  // shows the picked address; Change and Delete act on it
    Text1->hide();
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(Label1);
    sourceLayout->addWidget(List3, 1);
    sourceLayout->addWidget(Text1);

    // Target
    QFrame* target = newPanel(this);
    Label2 = newHeading(QStringLiteral("Save To:"), target);
    Text2 = new QLineEdit(target);
    Image26 = new ImageButton(QStringLiteral("Folder"), target);
    // Folder stays disabled until List3_Click has loaded a row.
    Image26->setEnabled(false);
    Check5 = new QCheckBox(target);
    Label13 = boxCaption(QStringLiteral("Don't overwrite"), Check5, target);
    auto* targetLayout = new QGridLayout(target);
    targetLayout->addWidget(Label2, 0, 0);
    targetLayout->addWidget(Text2, 0, 1);
    targetLayout->addWidget(Image26, 0, 2);
    auto* overwrite = new QHBoxLayout();
    overwrite->addWidget(Check5);
    overwrite->addWidget(Label13);
    overwrite->addStretch(1);
    // The overwrite row spans columns 1 and 2, so it sits under the target box and the Folder
    // button and not under the "Save To:" caption.
    targetLayout->addLayout(overwrite, 1, 1, 1, 2);
    targetLayout->setColumnStretch(1, 1);

    // Hours
    QFrame* hours = newPanel(this);
    Label3 = newHeading(QStringLiteral("Download hours"), hours);
    Label11 = new QLabel(QStringLiteral("Posible:"), hours);
    Label12 = new QLabel(QStringLiteral("Current:"), hours);
    List1 = new QListWidget(hours);
    List2 = new QListWidget(hours);
    for (QListWidget* list : {List1, List2}) list->setMinimumHeight(150);
    Image30 = new ImageButton(QStringLiteral("ALL"), hours);
    auto* hoursLayout = new QGridLayout(hours);
    hoursLayout->addWidget(Label3, 0, 0, 1, 3);
    hoursLayout->addWidget(Label11, 1, 0);
    hoursLayout->addWidget(Label12, 1, 1);
    hoursLayout->addWidget(List1, 2, 0);
    hoursLayout->addWidget(List2, 2, 1);
    hoursLayout->addWidget(Image30, 2, 2, Qt::AlignBottom);
    hoursLayout->setColumnStretch(0, 1);
    hoursLayout->setColumnStretch(1, 1);

    // Days
    QFrame* days = newPanel(this);
    Label21 = newHeading(QStringLiteral("Download days"), days);
    for (QCheckBox** box : {&Check9, &Check10, &Check11, &Check12, &Check13, &Check14, &Check15})
        *box = new QCheckBox(days);
    Image20 = new ImageButton(QStringLiteral("ALL"), days);
    auto* daysLayout = new QGridLayout(days);
    // The heading spans 8 columns: seven for the days plus one for the ALL button.
    daysLayout->addWidget(Label21, 0, 0, 1, 8);
    const QStringList dayNames = {QStringLiteral("Monday"),    QStringLiteral("Tuesday"),
                                  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                  QStringLiteral("Friday"),    QStringLiteral("Saturday"),
                                  QStringLiteral("Sunday")};
    // Pointers to the caption fields let the loop assign Label14 to Label20 in step with the day
    // boxes and the day names.
    QLabel** captions[] = {&Label14, &Label15, &Label16, &Label17, &Label18, &Label19, &Label20};
    // The index d is shared by dayNames, these boxes and each row's days array, so index 0 is
    // Monday everywhere.
    const auto boxes = dayBoxes();
    for (int d = 0; d < 7; ++d) {
        *captions[d] = boxCaption(dayNames[d], boxes[d], days);
        daysLayout->addWidget(*captions[d], 1, d, Qt::AlignHCenter);
        daysLayout->addWidget(boxes[d], 2, d, Qt::AlignHCenter);
        daysLayout->setColumnStretch(d, 1);
    }
    // ALL spans rows 1 and 2 of column 7, so it sits beside both the captions and the boxes.
    daysLayout->addWidget(Image20, 1, 7, 2, 1, Qt::AlignVCenter);

    // Buttons
    QFrame* buttons = newPanel(this);
    Image34 = new ImageButton(QStringLiteral("Change"), buttons);
    Image22 = new ImageButton(QStringLiteral("Delete"), buttons);
    Image23 = new ImageButton(QStringLiteral("Cancel"), buttons);
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->addStretch(1);
    for (ImageButton* button : {Image34, Image22, Image23}) {
        button->setMinimumWidth(90);
        buttonsLayout->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source, 1);
    layout->addWidget(target);
    layout->addWidget(hours);
    layout->addWidget(days);
    layout->addWidget(buttons);
    resize(620, 690);

    // The selector set gets the same boxes array. Later code relies on its Fill, ReadHours and
    // anyDay.
    selectors = new SelectorSet(List1, List2, boxes, Image30, Image20, this);
    // Acting only when something is selected means clearSelection in fillDownloadList does not
    // trigger a pick.
    connect(List3, &QListWidget::itemSelectionChanged, this, [this] {
        if (!List3->selectedItems().isEmpty()) List3_Click();
    });
    // A click on the entry already selected changes no selection: it picks again.
    List3->viewport()->installEventFilter(this);
    // The press already set pickAgain_ through the event filter. std::exchange reads the flag and
    // resets it at once, so one press gives at most one repeat pick. A press on an unselected
    // entry leaves the flag false, so the selection-change handler alone picks it and it is not
    // picked twice.
    connect(List3, &QListWidget::itemClicked, this, [this] {
        if (std::exchange(pickAgain_, false)) List3_Click();
    });
    connect(Image26, &ImageButton::clicked, this, &UpdateGalleryWindow::Image26_Click);
    connect(Image34, &ImageButton::clicked, this, &UpdateGalleryWindow::Image34_Click);
    connect(Image22, &ImageButton::clicked, this, &UpdateGalleryWindow::Image22_Click);
    connect(Image23, &ImageButton::clicked, this, &UpdateGalleryWindow::Image23_Click);
}

// Watches only mouse presses on the list's viewport, before the list acts on them. It never
// consumes the event and always passes it on to the base filter.
bool UpdateGalleryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List3->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QListWidgetItem* item =
            List3->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A press below the last entry finds no item and leaves the flag false.
        pickAgain_ = item && item->isSelected();
    }
    return KavoWindow::eventFilter(watched, event);
}

// Fixed Monday to Sunday order. Both List3_Click and Image34_Click index row.days with it.
std::array<QCheckBox*, 7> UpdateGalleryWindow::dayBoxes() const {
    return {Check9, Check10, Check11, Check12, Check13, Check14, Check15};
}

// Load leaves every control but the list as it was built: the target dialog
// may write Text2 right after it, and that text stays.
void UpdateGalleryWindow::Form_Load() {
    // Clearing row_chosen makes Change and Delete refuse until a new pick is made.
    row_chosen = false;
    fillDownloadList();
}

// Every stored address, in ascending text order, equal ones kept; nothing
// selected. A database that cannot be read gives an empty list.
void UpdateGalleryWindow::fillDownloadList() {
    List3->clear();
    QStringList addresses;
    try {
        auto db = schedule::open();
        // Only the address of each row is kept here. The rest of the row is read again at pick
        // time.
        for (const schedule::Row& row : schedule::all(*db)) addresses << row.origen;
    } catch (const std::exception&) {
        // A failure partway through drops the addresses already read, so the list is either
        // complete or empty.
        addresses.clear();
    }
    // addOrdered places each address in order, so the order in which the database returns rows
    // does not matter.
    for (const QString& address : addresses) SelectorSet::addOrdered(List3, address);
    List3->clearSelection();
    // Dropping the current row as well means no entry starts highlighted, and the first click on
    // any entry is a real selection change.
    List3->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// Uses the first selected item's text as the key into the schedule. With single selection there is
// at most one item.
void UpdateGalleryWindow::List3_Click() {
    const QList<QListWidgetItem*> selected = List3->selectedItems();
    if (selected.isEmpty()) return;
    const QString address = selected.first()->text();

    // Everything is read before any control changes, so a failure leaves the
    // window as it was.
    std::optional<schedule::Row> row;
    try {
        auto db = schedule::open();
        row = schedule::find(*db, address);
    } catch (const std::exception&) {
        // A failed read gives no message, and no control has been touched yet.
        return;
    }
    if (!row) {
        // The row went away since the list was read.
        fillDownloadList();
        return;
    }

    // The available hours are emptied and refilled through the selector set, and the chosen list
    // is emptied, so hours from an earlier pick never remain. loadHours must run after this refill
    // because it removes hours from the refilled list.
    List1->clear();
    selectors->Fill();
    // Folder and row_chosen change only here, after the row has been read.
    Image26->setEnabled(true);
    row_chosen = true;
    List2->clear();
    Text1->show();
    Text1->setText(address);
    // The stored target is shown without trailing blanks. Change stores it in the same trimmed
    // form.
    Text2->setText(schedule::withoutTrailingBlanks(row->destino));
    const auto boxes = dayBoxes();
    // A day box is ticked only when its stored value is exactly 1. Any other value, such as 0 or
    // 2, leaves it clear; the overwrite box follows the same rule.
    for (int d = 0; d < 7; ++d) boxes[d]->setChecked(row->days[d] == 1);
    Check5->setChecked(row->sobreescribir == 1);
    loadHours(row->hora);
}

// Every hour slot of the value, read as the scheduler reads it; each hour
// found goes from the available list to the chosen one.
void UpdateGalleryWindow::loadHours(const QString& hora) {
    // Empty slot codes are skipped. A code c becomes the label c followed by ":00", so the code 07
    // gives "07:00", the same text the available list holds.
    for (const QString& code : schedule::hourSlots(hora)) {
        if (code.isEmpty()) continue;
        const QString label = code + QStringLiteral(":00");
        // A label is added to the chosen list even when it is not found among the available hours.
        SelectorSet::addOrdered(List2, label);
        for (int row = 0; row < List1->count(); ++row) {
            if (List1->item(row)->text() == label) {
                // takeItem detaches the item and hands over ownership, so delete frees it. The
                // loop stops because the row indexes shift after a removal.
                delete List1->takeItem(row);
                break;
            }
        }
    }
}

// The target dialog's OK writes back into Text2, through the target box registered when the
// program starts.
void UpdateGalleryWindow::Image26_Click() { TargetFileDialog::OpenFor(Text2->text(), kEmptyTargetFolder); }

// Change's checks in their order: the message of the first that fails, or none.
std::optional<QString> UpdateGalleryWindow::inputRefusal() const {
    // With no pick this always gives kSelectFirst, whatever the target box holds. With a pick and
    // an empty target it gives kNoTarget.
    if (Text2->text().isEmpty() || !row_chosen) return row_chosen ? kNoTarget : kSelectFirst;
    // The address was stored elsewhere (sqlite3, an import): it may hold anything.
    if (webaddress::hasControlChars(Text1->text())) return kControlChars;
    if (!webaddress::isRequestable(Text1->text())) return kNotRequestable;  // stored elsewhere
    // The remaining checks use the trimmed target, the same text that Change stores.
    const QString target = schedule::withoutTrailingBlanks(Text2->text());
    if (ownfiles::isOwnFile(target)) return kOwnFile;
    const auto parts = targetpath::split(target);
    // When split gives no result, this check is passed over. Only a path that splits into an empty
    // file name is refused.
    if (parts && parts->file.isEmpty()) return kNoTarget;  // the scheduler could never write it
    // Days are checked before hours, so when both are missing the message is kNoDay.
    if (!selectors->anyDay()) return kNoDay;
    if (List2->count() == 0) return kNoHour;
    return std::nullopt;
}

// Nothing is written unless every check passes. The row is written under the address held in
// Text1.
void UpdateGalleryWindow::Image34_Click() {
    if (const std::optional<QString> refused = inputRefusal()) {
        ShowMessage(*refused);
        return;
    }
    // The hours are read from the selector set before the database is opened.
    const QString hours = selectors->ReadHours();
    int changed = 0;
    try {
        auto db = schedule::open();
        // The row's fields are the address, the trimmed target, the days (filled in just below),
        // the overwrite flag as 1 or 0, and the hours string.
        schedule::Row row{Text1->text(), schedule::withoutTrailingBlanks(Text2->text()), {},
                          Check5->isChecked() ? 1 : 0, hours};
        const auto boxes = dayBoxes();
        for (int d = 0; d < 7; ++d) row.days[d] = boxes[d]->isChecked() ? 1 : 0;
        // update returns how many rows it changed. A result of 0 means no row holds this address
        // any more.
        changed = schedule::update(*db, Text1->text(), row);
    } catch (const std::exception&) {
        // Any exception during open, build or update is reported with the same message.
        ShowMessage(kNotStored);
        return;
    }
    if (changed == 0) {
        // Deleted since it was picked, by another window or program.
        ShowMessage(kGone);
        fillDownloadList();
        return;
    }
    // The prompt does not wait, and this window keeps its fields, so the user can go on editing.
    AfterChangePrompt::Ask(kChanged);
}

void UpdateGalleryWindow::Image22_Click() {
    if (!row_chosen) {
        ShowMessage(kSelectFirst);
        return;
    }
    try {
        auto db = schedule::open();
        // The row count is not checked here. When no exception occurs, the prompt follows.
        schedule::remove(*db, Text1->text());
    } catch (const std::exception&) {
        return;  // nothing deleted, so no prompt
    }
    AfterChangePrompt::Ask(kDeleted);
}

// Cancel unloads the window through the registry rather than just hiding it.
void UpdateGalleryWindow::Image23_Click() { Registry::instance().unload(this); }
