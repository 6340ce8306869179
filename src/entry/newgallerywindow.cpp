/*
 * Builds and runs the "New gallery" window, where one download is entered and stored as one
 * schedule row. The constructor creates the controls, lays them out on five styled panels and
 * connects them. Typing in the URL box keeps its web prefix and proposes a target path, and does
 * so again when focus moves to another control. OK runs inputRefusal's checks in order and then
 * writes the row through schedule::insert. Afterwards the DropBar's datosole text decides between
 * asking for more entries and closing; Cancel and the title bar close reset it and unload the
 * window.
 */
#include "entry/newgallerywindow.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "controls/glyphlabel.h"
#include "dropbar/dropbar.h"
#include "entry/aftersaveprompt.h"
#include "pickers/rules/targetpath.h"
#include "pickers/rules/webaddress.h"
#include "notices/messagewindow.h"
#include "pickers/targetfiledialog.h"
#include "pickers/folders.h"
#include "pickers/selectors.h"
#include "platform/filesystem.h"
#include "schedule/ownfiles.h"
#include "schedule/schedule.h"
#include "windows/registry.h"

namespace {

// TargetFileDialog's OK fills this window's target box too.
[[maybe_unused]] const bool kTargetBoxAdded =
    TargetFileDialog::addTargetBox([] { return win<NewGalleryWindow>()->Text2; });

// Either prefix is accepted; kHttp alone is also the URL box's starting text.
const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");

const QString kNotWeb = QStringLiteral("The URL is not starting with http://");
const QString kNeedBoth = QStringLiteral("A source and a target is needed.");
const QString kNotRequestable = QStringLiteral("The URL is not a valid web address");
const QString kControlChars =
    QStringLiteral("The URL has non valid chars (a line break or another control char)");
const QString kOwnFile =
    QStringLiteral("The target is one of KV's own files (the schedule, the log or the settings)");
const QString kBadName = QStringLiteral("The file name has non valid chars");
const QString kNoFileName = QStringLiteral("A file name is needed at the end of the target");
const QString kNoDay = QStringLiteral("A donwload day is needed");
const QString kNoHour = QStringLiteral("A download hour is needed");
// Shown for every std::exception thrown during aceptar_Click's checks or save.
const QString kPathError = QStringLiteral(
    "The file name or the path name has non valid chars.\r\n"
    "Check there is not already a file named just the same.");
const QString kSaved =
    QStringLiteral("Download saved.\r\n\r\nAre you going to enter more downloads?");

const QString kPickerRoot = QStringLiteral("C:\\KAVODownloads");

// Throws a platform::FsError whose text is the target followed by the reason, for example "C:\x:
// no folder part".
[[noreturn]] void pathFailure(const QString& target, const char* why) {
    throw platform::FsError((target + QStringLiteral(": ") + QLatin1String(why)).toStdString());
}

// Each frame gets the object name "panel", so the single stylesheet set in buildPanels styles all
// five alike.
QFrame* panel(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("panel"));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

NewGalleryWindow::NewGalleryWindow() {
    setObjectName(QStringLiteral("NewGalleryWindow"));
    setWindowTitle(QStringLiteral("New gallery"));
    Text1 = new QLineEdit(QStringLiteral("http://"), this);
    Text2 = new QLineEdit(this);
    Image18 = new ImageButton(QStringLiteral("Folder"), this);
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    // The seven day members are filled through their addresses; Check8 is created apart because it
    // is not one of the day boxes.
    for (QCheckBox** box : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check6, &Check7})
        *box = new QCheckBox(this);
    Image17 = new ImageButton(QStringLiteral("ALL"), this);
    Image5 = new ImageButton(QStringLiteral("ALL"), this);
    Check8 = new QCheckBox(this);
    aceptar = new ImageButton(QStringLiteral("OK"), this);
    cancelar = new ImageButton(QStringLiteral("Cancel"), this);
    // Built before buildPanels, which places the same lists, boxes and ALL buttons; aceptar_Click
    // reads hours and days from it.
    selectors =
        new SelectorSet(List1, List2, {Check1, Check2, Check3, Check4, Check5, Check6, Check7},
                        Image17, Image5, this);
    buildPanels();

    // textChanged fires for text set by code as well, which Text1_Change relies on when it
    // rewrites the box.
    connect(Text1, &QLineEdit::textChanged, this, &NewGalleryWindow::Text1_Change);
    // The filter catches focus leaving the URL box; see eventFilter.
    Text1->installEventFilter(this);
    connect(Image18, &ImageButton::clicked, this, &NewGalleryWindow::Image18_Click);
    connect(aceptar, &ImageButton::clicked, this, &NewGalleryWindow::aceptar_Click);
    connect(cancelar, &ImageButton::clicked, this, &NewGalleryWindow::cancelar_Click);
}

void NewGalleryWindow::buildPanels() {
    auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    auto heading = [&caption](const QString& text) {
        QLabel* label = caption(text);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    urlCaption = caption(QStringLiteral("Gallery URL:"));
    targetCaption = caption(QStringLiteral("        Save To:"));
    hoursHeading = heading(QStringLiteral("   Download hours"));
    availableCaption = caption(QStringLiteral(" Posible:"));
    chosenCaption = caption(QStringLiteral(" Current:"));
    daysHeading = heading(QStringLiteral("   Download days"));
    // dayNames and boxes share index order, so index 0 pairs "Monday" with Check1.
    const char* dayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                              "Friday", "Saturday", "Sunday"};
    const std::array<QCheckBox*, 7> boxes{Check1, Check2, Check3, Check4, Check5, Check6, Check7};
    for (int day = 0; day < 7; ++day)
        dayCaptions[day] = boxCaption(QLatin1String(dayNames[day]), boxes[day], this);
    overwriteCaption =
        boxCaption(QStringLiteral("Don't overwrite the downloaded files"), Check8, this);
    // Five frames, indexed as the header lists them: 0 buttons, 1 address, 2 hours, 3 days, 4
    // overwrite.
    for (QFrame*& frame : panels) frame = panel(this);
    setStyleSheet(QStringLiteral(
        "QFrame#panel { background: #e9eef6; border: 1px solid #9fb1cc; border-radius: 4px; }"));

    // Address and target.
    {
        QFrame* frame = panels[1];
        auto* grid = new QGridLayout(frame);
        urlCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        targetCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(urlCaption, 0, 0);
        // The URL box spans columns 1 and 2, above the target box and the Folder button.
        grid->addWidget(Text1, 0, 1, 1, 2);
        grid->addWidget(targetCaption, 1, 0);
        grid->addWidget(Text2, 1, 1);
        grid->addWidget(Image18, 1, 2);
        grid->setColumnStretch(1, 1);
    }
    // The two hour lists and ALL.
    {
        QFrame* frame = panels[2];
        auto* grid = new QGridLayout(frame);
        grid->addWidget(hoursHeading, 0, 0, 1, 3);
        grid->addWidget(availableCaption, 1, 0);
        grid->addWidget(chosenCaption, 1, 1);
        grid->addWidget(List1, 2, 0);
        grid->addWidget(List2, 2, 1);
        grid->addWidget(Image17, 2, 2, Qt::AlignBottom);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        for (QListWidget* list : {List1, List2}) list->setMinimumHeight(96);
    }
    // The seven days, each box under its caption, and ALL.
    {
        QFrame* frame = panels[3];
        auto* grid = new QGridLayout(frame);
        // The heading spans all eight columns: the seven days and ALL.
        grid->addWidget(daysHeading, 0, 0, 1, 8);
        for (int day = 0; day < 7; ++day) {
            grid->addWidget(dayCaptions[day], 1, day, Qt::AlignHCenter);
            grid->addWidget(boxes[day], 2, day, Qt::AlignHCenter);
            grid->setColumnStretch(day, 1);
        }
        // ALL days covers both the caption row and the box row of column 7.
        grid->addWidget(Image5, 1, 7, 2, 1, Qt::AlignVCenter);
    }
    // The overwrite box.
    {
        auto* row = new QHBoxLayout(panels[4]);
        row->addWidget(Check8);
        row->addWidget(overwriteCaption, 1);
    }
    // The buttons.
    {
        auto* row = new QHBoxLayout(panels[0]);
        row->addStretch();
        row->addWidget(aceptar);
        row->addWidget(cancelar);
    }
    // The panels from top to bottom; the hour lists take the spare height.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(8);
    // The order on screen is address, hours, days, overwrite, buttons; only index 2, the hours
    // panel, gets stretch 1.
    for (int i : {1, 2, 3, 4, 0}) page->addWidget(panels[i], i == 2 ? 1 : 0);
    // Roomy where the screen allows; the hour lists give way on a small or scaled one.
    QSize size(620, 560);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size.expandedTo(minimumSizeHint()));
}

// Opening empties the target box; the URL box keeps its starting text.
void NewGalleryWindow::Form_Load() { Text2->clear(); }

// The URL box keeps its prefix; every address proposes a target.
void NewGalleryWindow::Text1_Change() {
    const QString text = Text1->text();
    const QString kept = targetpath::urlBoxRule(text);
    // The nested call triggered by setText proposes the target from the kept text, so this call
    // stops without proposing one.
    if (kept != text) {
        Text1->setText(kept);  // a change of its own, which runs this again
        return;
    }
    // Every accepted edit replaces the target box, including a target typed there by hand.
    Text2->setText(targetpath::defaultTarget(text));
}

// The target is proposed again from the URL box's current text.
void NewGalleryWindow::Text1_LostFocus() { Text2->setText(targetpath::defaultTarget(Text1->text())); }

bool NewGalleryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Focus that moves to another control, not to another window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // These two reasons mean the window lost activation or a popup opened, so the target is
        // not proposed again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Text1_LostFocus();
    }
    // The base filter still sees every event; this filter never consumes one itself.
    return KavoWindow::eventFilter(watched, event);
}

void NewGalleryWindow::Image18_Click() { TargetFileDialog::OpenFor(Text2->text(), kPickerRoot); }

// The input checks in their order: the message of the first that fails, or
// none. The target's folders are made before its file name is judged; a
// target without a folder part, or a folder that cannot be made, throws.
std::optional<QString> NewGalleryWindow::inputRefusal(const QString& address, const QString& target) {
    if (!address.startsWith(kHttp) && !address.startsWith(kHttps)) return kNotWeb;
    if (address == kHttp || address == kHttps || target.isEmpty()) return kNeedBoth;
    if (webaddress::hasControlChars(address)) return kControlChars;
    if (!webaddress::isRequestable(address)) return kNotRequestable;
    // The whole target is compared with the program's own files before it is split.
    if (ownfiles::isOwnFile(target)) return kOwnFile;
    const auto parts = targetpath::split(target);
    // A target that cannot be split throws instead of returning a message.
    if (!parts) pathFailure(target, "no folder part");
    if (parts->file.isEmpty()) return kNoFileName;  // the scheduler could never write it
    folders::create(parts->folder);                 // refuses a target without a drive root
    if (targetpath::hasInvalidFileChars(parts->file)) return kBadName;
    // The day and hour choices are checked last, after the folders exist.
    if (!selectors->anyDay()) return kNoDay;
    // List2 holds the chosen hours; an empty list means no hour was chosen.
    if (List2->count() == 0) return kNoHour;
    return std::nullopt;
}

void NewGalleryWindow::aceptar_Click() {
    const QString address = Text1->text();
    const QString target = Text2->text();
    // Declared outside the try so the connection outlives insert and is released by db.reset()
    // before any window opens or unloads.
    std::unique_ptr<platform::Database> db;
    try {
        // A refusal shows its message and leaves the window open with its input.
        if (const std::optional<QString> refused = inputRefusal(address, target)) {
            ShowMessage(*refused);
            return;
        }
        const QString hours = selectors->ReadHours();
        db = schedule::open();
        // A checked Check8 stores 1, otherwise 0.
        schedule::Row row{address, target, {}, Check8->isChecked() ? 1 : 0, hours};
        const QString days = selectors->ReadDays();
        for (int d = 0; d < 7; ++d)
            row.days[d] = d < days.size() && days.at(d) == QLatin1Char('1') ? 1 : 0;
        schedule::insert(*db, row);
    } catch (const std::exception&) {
        ShowMessage(kPathError);
        return;
    }
    db.reset();

    DropBar* bar = win<DropBar>();
    // Any datosole text other than "1" asks whether more downloads follow; "1" is reset to "0" and
    // the window closes at once.
    if (bar->datosole->text() != QLatin1String("1")) {
        AfterSavePrompt* prompt = win<AfterSavePrompt>();
        prompt->setVisible(true);
        prompt->Label1->setText(kSaved);
    } else {
        bar->datosole->setText(QStringLiteral("0"));
        Registry::instance().unload(this);
    }
}

// Sets datosole to "0" as a save does when it reads "1", then unloads the window without writing a
// row.
void NewGalleryWindow::closeWithoutSaving() {
    win<DropBar>()->datosole->setText(QStringLiteral("0"));
    Registry::instance().unload(this);
}

void NewGalleryWindow::cancelar_Click() { closeWithoutSaving(); }

void NewGalleryWindow::titleBarClose() { closeWithoutSaving(); }
