/*
 * Runs the program's main window. It builds the status, current-download, progress, list and
 * settings areas, restores four settings boxes from stored values at load, and starts a Scheduler
 * and a one-second timer. The scheduler reports through signals: a tick begins or ends, the
 * schedule is busy (shown in the status line), or the connection fails, which leads to fatal. Each
 * settings box stores its value for the next start. An ignore flag per box swallows the one
 * toggled signal caused by the load's own tick. Add, Edit and Help open other windows through
 * win<>, and fatal stops everything except its message.
 */
#include "mainwindow/mainwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "windows/registry.h"
#include "controls/twips.h"
#include "dropbar/dropbar.h"
#include "engine/messages.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "notices/quickhelp.h"
#include "platform/autostart.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "engine/rules/displaytext.h"
#include "schedule/hours.h"

namespace {

using schedule::kCatchUpKey;
using schedule::kDebugSection;
using schedule::kLogKey;
using schedule::kOptionsSection;
using schedule::kSmallBarKey;

// The banner shown until the first download since start.
QPixmap banner(QSize size) {
    // Paints a vertical dark gradient with "KAVO" on the left and a tagline on the right. With a
    // height of 64 the title font is 64 / 2 = 32 px and the tagline font is 64 / 5 = 12 px, since
    // integer division drops the remainder.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(29, 47, 79));
    sky.setColorAt(1, QColor(13, 22, 38));
    p.fillRect(pixmap.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title = p.font();
    title.setPixelSize(size.height() / 2);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(238, 242, 250));
    // The 16 px inset on the left here, and on the right for the tagline, keeps both texts off the
    // edges.
    p.drawText(pixmap.rect().adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KAVO"));
    QFont small = p.font();
    small.setPixelSize(size.height() / 5);
    small.setBold(false);
    p.setFont(small);
    p.setPen(QColor(143, 168, 214));
    p.drawText(pixmap.rect().adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("gallery download scheduler"));
    return pixmap;
}

// Bold, slate-coloured label for the fixed captions, so they stand apart from the value labels.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #44546f; font-weight: bold;"));
    return label;
}

}  // namespace

// Creates every control, lays them out, then connects the timer, the scheduler and the buttons.
// Nothing starts running here; Form_Load starts the scheduler and the timer.
MainWindow::MainWindow() {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("KAVO"));
    Timer2 = new QTimer(this);
    // Timer2_Timer runs once a second after Form_Load starts the timer.
    Timer2->setInterval(1000);
    scheduler = new engine::Scheduler(this);
    scheduler->setView(this);
    numerodia = new QDateEdit(this);
    numerodia->hide();
    oldhora = new QLineEdit(this);
    oldhora->hide();
    List1 = new QListWidget(this);
    List1->setToolTip(QStringLiteral("Lista de tareas ya tratadas"));
    List2 = new QListWidget(this);
    List2->setToolTip(QStringLiteral("Resultado de la descarga, correcto o incorrecto"));
    // Three status labels: 0 holds the fixed "STATUS:", 1 the status text (set by scheduleBusy,
    // among others), and 2 is right-aligned.
    for (auto& label : Label7) label = new QLabel(this);
    Label7[0]->setText(QStringLiteral("STATUS:"));
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label8 = new QLabel(this);
    Label8->setToolTip(QStringLiteral("Downloaded amount"));
    Label9 = new QLabel(this);
    Label10 = new ClickLabel(this);
    Label10->setToolTip(QStringLiteral("File's whole size"));
    Label12 = new QLabel(this);
    Label13 = new QLabel(QStringLiteral("    RECV"), this);
    Label13->setToolTip(QStringLiteral("Downloaded amount"));
    Label14 = new QLabel(QStringLiteral("    SIZE"), this);
    Label14->setToolTip(QStringLiteral("File's whole size"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar2 = new QProgressBar(this);
    Picture1 = new QLabel(this);
    Check1 = new QCheckBox(this);
    Check1->setToolTip(QStringLiteral("A log file is created"));
    loglabel = new QLabel(QStringLiteral(" APP LOG"), this);
    // Each caption copies its box's tooltip, so hovering over either one shows the same text.
    loglabel->setToolTip(Check1->toolTip());
    Check2 = new QCheckBox(this);
    Check2->setToolTip(QStringLiteral("With this change the bar will appear the smallest"));
    barralabel = new QLabel(QStringLiteral(" SMALL BAR"), this);
    barralabel->setToolTip(Check2->toolTip());
    Check3 = new QCheckBox(this);
    Check3->setToolTip(QStringLiteral("KV starts by itself when you log in"));
    loginlabel = new QLabel(QStringLiteral(" START AT LOGIN"), this);
    loginlabel->setToolTip(Check3->toolTip());
    Check4 = new QCheckBox(this);
    Check4->setToolTip(QStringLiteral(
        "Downloads of the hours KV missed (off or asleep) are made at the next hour"));
    catchuplabel = new QLabel(QStringLiteral(" CATCH UP"), this);
    catchuplabel->setToolTip(Check4->toolTip());
    add = new ImageButton(QStringLiteral("Add"), this);
    add->setToolTip(QStringLiteral("Add a new download with out the browser"));
    Image5 = new ImageButton(QStringLiteral("Edit"), this);
    Image5->setToolTip(QStringLiteral("Edit and change the data base downloads"));
    Image6 = new ImageButton(QStringLiteral("Help"), this);
    Image6->setToolTip(QStringLiteral("Quick help about KV"));
    Label1 = caption(QStringLiteral("Current URL:"), this);
    Label2 = caption(QStringLiteral("Target path:"), this);
    Label11 = caption(QStringLiteral("Current site downloaded pics:"), this);
    buildLayout();

    connect(Timer2, &QTimer::timeout, this, &MainWindow::Timer2_Timer);
    connect(scheduler, &engine::Scheduler::tickBegins, this, &MainWindow::tickBegins);
    connect(scheduler, &engine::Scheduler::tickEnded, this, &MainWindow::tickEnded);
    // A busy schedule only writes the status line. It does not stop the scheduler.
    connect(scheduler, &engine::Scheduler::scheduleBusy, this,
            [this] { Label7[1]->setText(engine::kScheduleBusy); });
    // A failed connection is fatal: everything stops and only the message stays.
    connect(scheduler, &engine::Scheduler::failed, this,
            [this] { fatal(engine::kNoConnection); });
    // A tick set by the program clicks as a user's tick does; the load swallows its own.
    connect(Check1, &QCheckBox::toggled, this, &MainWindow::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &MainWindow::Check2_Click);
    connect(Check3, &QCheckBox::toggled, this, &MainWindow::Check3_Click);
    connect(Check4, &QCheckBox::toggled, this, &MainWindow::Check4_Click);
    connect(add, &ImageButton::clicked, this, &MainWindow::add_Click);
    connect(Image5, &ImageButton::clicked, this, &MainWindow::Image5_Click);
    connect(Image6, &ImageButton::clicked, this, &MainWindow::Image6_Click);
    // Label10 is a ClickLabel, so a click on the size figure minimizes the window.
    connect(Label10, &ClickLabel::clicked, this, &MainWindow::Label10_Click);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout() {
    setMinimumSize(600, 500);
    resize(640, 540);

    Picture1->setFixedHeight(64);
    // The banner is painted once at 640×64. Scaled contents stretch it to whatever width the label
    // gets.
    Picture1->setPixmap(banner(QSize(640, 64)));
    Picture1->setScaledContents(true);

    // Long addresses and paths are cut at the window's edge rather than widen it.
    for (QLabel* value : {Label7[1], Label3, Label4}) {
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Ignored width lets these labels shrink with the window, and the 200 px minimum keeps
        // part of each value visible.
        value->setMinimumWidth(200);
    }
    Label7[0]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Label7[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* fixed : {Label13, Label14})
        fixed->setStyleSheet(QStringLiteral("color: #44546f;"));
    Label10->setCursor(Qt::PointingHandCursor);

    auto* status = new QHBoxLayout;
    status->addWidget(Label7[0]);
    status->addWidget(Label7[1], 1);
    status->addWidget(Label7[2]);

    auto* current = new QGridLayout;
    current->addWidget(Label1, 0, 0);
    // The address and the target value span columns 1 to 5, the whole width after their captions.
    current->addWidget(Label3, 0, 1, 1, 5);
    current->addWidget(Label2, 1, 0);
    current->addWidget(Label4, 1, 1, 1, 5);
    current->addWidget(Label13, 2, 0);
    current->addWidget(Label8, 2, 1);
    current->addWidget(Label14, 2, 2);
    current->addWidget(Label10, 2, 3);
    current->addWidget(Label9, 2, 4, 1, 2);
    current->addWidget(Label11, 3, 0, 1, 2);
    current->addWidget(Label12, 3, 2);
    // Spare width is split equally among columns 1, 3 and 5.
    current->setColumnStretch(1, 1);
    current->setColumnStretch(3, 1);
    current->setColumnStretch(5, 1);

    // The bars name themselves: they come and go with each round, and a
    // caption beside them would stay behind alone. No figure: the round's bar
    // counts jobs begun, and a page smaller than 1 Kb never moves the file's.
    ProgressBar1->setFormat(QStringLiteral("Round"));
    ProgressBar2->setFormat(QStringLiteral("File"));
    auto* progress = new QVBoxLayout;
    progress->addWidget(ProgressBar1);
    progress->addWidget(ProgressBar2);

    auto* lists = new QGridLayout;
    lists->addWidget(caption(QStringLiteral("Downloads"), this), 0, 0);
    lists->addWidget(caption(QStringLiteral("Result"), this), 0, 1);
    lists->addWidget(List1, 1, 0);
    lists->addWidget(List2, 1, 1);
    // The Downloads list gets three quarters of the width and Result gets one quarter.
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 1);
    lists->setVerticalSpacing(2);

    auto* settings = new QHBoxLayout;
    settings->addWidget(Check1);
    settings->addWidget(loglabel);
    settings->addSpacing(16);
    settings->addWidget(Check2);
    settings->addWidget(barralabel);
    settings->addSpacing(16);
    settings->addWidget(Check3);
    settings->addWidget(loginlabel);
    settings->addSpacing(16);
    settings->addWidget(Check4);
    settings->addWidget(catchuplabel);
    settings->addStretch(1);
    settings->addWidget(add);
    settings->addWidget(Image5);
    settings->addWidget(Image6);

    // Only the lists have stretch 1, so they take any extra height.
    auto* page = new QVBoxLayout(this);
    page->addWidget(Picture1);
    page->addLayout(status);
    page->addLayout(current);
    page->addLayout(progress);
    page->addLayout(lists, 1);
    page->addLayout(settings);
}

// Hides the window, resets the per-run flags, restores the four boxes, creates the schedule if
// needed, and only then starts the scheduler and the timer. For each box, the ignore flag is set
// before setChecked. The tick emits toggled on the spot, the handler finds the flag, clears it and
// returns, so nothing is stored and no message appears.
void MainWindow::Form_Load() {
    hide();
    first_tick_done = false;
    last_received_kb = 0;
    ignore_log_click = false;
    ignore_bar_click = false;
    ignore_login_click = false;
    ignore_catchup_click = false;

    if (schedule::settingIsOn(kDebugSection, kSmallBarKey)) {
        // The stored small-bar setting takes effect now, before the box is ticked to show it.
        win<DropBar>()->collapseToStrip();
        ignore_bar_click = true;
        Check2->setChecked(true);
    }

    if (schedule::settingIsOn(kDebugSection, kLogKey)) {
        ignore_log_click = true;
        Check1->setChecked(true);
    }

    if (platform::startsAtLogin()) {
        ignore_login_click = true;
        Check3->setChecked(true);
    }

    if (schedule::settingIsOn(kOptionsSection, kCatchUpKey)) {
        ignore_catchup_click = true;
        Check4->setChecked(true);
    }

    // A failed creation ends in fatal, which sets fatal_failure.
    if (schedule::needsCreation()) crear_base(QStringLiteral("Bdatos"));
    // After a fatal failure the scheduler and the timer must not start.
    if (fatal_failure) return;

    scheduler->start();  // it reads the settings of its rounds itself
    Timer2->start();
}

// Any exception while building the schedule is fatal.
void MainWindow::crear_base(const QString& P_NOMBRE_BASE) {
    try {
        schedule::create(P_NOMBRE_BASE);
    } catch (const std::exception&) {
        fatal(engine::kCannotBuildSchedule);
    }
}

// The message stays; every other window goes, and the program ends when the
// user closes the message.
void MainWindow::fatal(const QString& message) {
    // The flag is set first so Form_Load can see it. The scheduler and the timer stop before the
    // message, so no further tick runs.
    fatal_failure = true;
    scheduler->stop();
    Timer2->stop();
    ShowMessage(message);
    // The message window was just shown by ShowMessage, so it is the one window spared.
    Registry::instance().unloadAllExcept(win<MessageWindow>());
    emit fatalFailure();
}

namespace {

// A settings box: a tick made by the load is swallowed; a user's stores the
// value for the next start and says so. When the settings file cannot take
// it, the message says that instead and the box shows what is stored.
void toggleSetting(bool& ignoreClick, QCheckBox* box, const QString& section, const QString& key,
                   const QString& onMessage, const QString& offMessage) {
    // The flag swallows exactly one call, the one caused by the load's tick.
    if (ignoreClick) {
        ignoreClick = false;
        return;
    }
    const bool on = box->isChecked();
    // The value is stored as "1" or "0" under the settings application, section and key.
    if (!platform::SaveSetting(schedule::kSettingsApp, section, key,
                               on ? QStringLiteral("1") : QStringLiteral("0"))) {
        // Signals are blocked while the box is reverted, so this handler is not called again to
        // write or show a second message. The blocker releases at the end of the scope.
        const QSignalBlocker quiet(box);
        // The box is set back to what is really stored, read again through settingIsOn.
        box->setChecked(schedule::settingIsOn(section, key));
        ShowMessage(QStringLiteral("KV could not store this setting"));
        return;
    }
    ShowMessage(on ? onMessage : offMessage);
}

}  // namespace

void MainWindow::Check1_Click() {
    toggleSetting(
        ignore_log_click, Check1, kDebugSection, kLogKey,
        QStringLiteral("KV events will be stored in downloads.log next time you run it"),
        QStringLiteral("KV events will stop being stored in downloads.log next time you run it"));
}

void MainWindow::Check2_Click() {
    toggleSetting(ignore_bar_click, Check2, kDebugSection, kSmallBarKey,
                  QStringLiteral("KV bar will be minimized next time you run the App"),
                  QStringLiteral("KV bar will be maximized next time you run the App"));
}

// The autostart entry is written or removed at once; when that fails the box
// shows what is really there.
void MainWindow::Check3_Click() {
    // Works like toggleSetting, but against the platform's autostart entry rather than the
    // settings file.
    if (ignore_login_click) {
        ignore_login_click = false;
        return;
    }
    const bool on = Check3->isChecked();
    if (!platform::setStartAtLogin(on)) {
        const QSignalBlocker quiet(Check3);
        // After a failure, the box shows whether the autostart entry really exists.
        Check3->setChecked(platform::startsAtLogin());
        ShowMessage(QStringLiteral("KV could not change its start at login"));
        return;
    }
    ShowMessage(on ? QStringLiteral("KV will start by itself every time you log in")
                   : QStringLiteral("KV will not start by itself when you log in"));
}

// Catch-up counts from the next round on, as the box shows it once stored.
void MainWindow::Check4_Click() {
    toggleSetting(ignore_catchup_click, Check4, kOptionsSection, kCatchUpKey,
                  QStringLiteral("KV will download what it missed while off at the next hour"),
                  QStringLiteral("KV will not download what it missed while off any more"));
    // Runs on every path, including the swallowed tick at load and a reverted failure, so the
    // scheduler always gets the box's current state. At load this happens before scheduler->start.
    scheduler->setCatchUp(Check4->isChecked());
}

// The selectors are refilled on every press, after the window is shown.
void MainWindow::add_Click() {
    NewGalleryWindow* form = win<NewGalleryWindow>();
    form->setVisible(true);
    form->selectors->Fill();
}

// Shows the editor and brings it to the front if it is already open.
void MainWindow::Image5_Click() {
    UpdateGalleryWindow* form = win<UpdateGalleryWindow>();
    form->setVisible(true);
    form->show();
    form->raise();
}

// Brings quick help to the front and gives it focus.
void MainWindow::Image6_Click() {
    QuickHelp* help = win<QuickHelp>();
    help->setVisible(true);
    help->raise();
    help->activateWindow();
}

void MainWindow::Label10_Click() {
    setWindowState(windowState() | Qt::WindowMinimized);
    // The title becomes the speed caption for speed_kb, which is what the minimized window shows.
    setWindowTitle(engine::speedTexts(speed_kb).caption);
}

// The scheduler and the timer stop before the two editor windows are unloaded.
void MainWindow::Form_Unload() {
    scheduler->stop();
    Timer2->stop();
    Registry::instance().unload<NewGalleryWindow>();
    Registry::instance().unload<UpdateGalleryWindow>();
}

// The title bar close only hides the window, so the scheduler and the timer keep running.
void MainWindow::titleBarClose() { hide(); }
