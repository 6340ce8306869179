/*
 * Builds the frameless 470×330 start notice: gradient background, border frames, logo, title,
 * version, tagline, disclaimer panel, address, credit line, a check box with caption and OK,
 * centred on the primary screen. An event filter lets a left click on the caption toggle the box.
 * titleBarClose does nothing, so only OK closes it. OK saves "0" under the notice key when the box
 * is ticked, a value that reads as the number 0 and so keeps the notice from showing again, then
 * unloads the window.
 */
#include "notices/startnotice.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "windows/registry.h"
#include "controls/logo.h"
#include "platform/settings.h"
#include "schedule/schedule.h"

namespace {

void dress(QLabel* label, const QString& css, bool wrap = false) {
    // Each label gets a transparent background so the window's gradient shows through, and plain
    // text so its text shows as written.
    label->setStyleSheet(QStringLiteral("background: transparent; ") + css);
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
}

}  // namespace

StartNotice::StartNotice() : KavoWindow(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("StartNotice"));
    setWindowTitle(QStringLiteral("KAVO Gallery Scheduler"));
    setFixedSize(470, 330);
    // Lets the style sheet's background, selected by class name, paint the window itself.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "StartNotice { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d2f4f, "
        "stop:1 #0d1626); }"));

    Shape1 = new QFrame(this);
    Shape1->setGeometry(rect().adjusted(4, 4, -4, -4));
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid #8fa8d6; background: transparent;"));
    Shape2 = new QFrame(this);
    // A dark panel behind the disclaimer; Label2 at 28,156 sits 10 and 6 pixels inside it.
    Shape2->setGeometry(18, 150, width() - 36, 96);
    Shape2->setStyleSheet(
        QStringLiteral("border: 1px solid #3d5684; border-radius: 4px; background: #0b1424;"));

    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Image1})
        *l = new QLabel(this);

    Image1->setGeometry(22, 22, 72, 72);
    Image1->setPixmap(logo::pixmap(72, qApp->devicePixelRatio()));

    Label1->setText(QStringLiteral("KAVO Gallery Scheduler"));
    dress(Label1, QStringLiteral("color: #ffffff; font-size: 16pt; font-weight: bold;"));
    Label1->setGeometry(110, 28, width() - 128, 32);
    Label3->setText(QStringLiteral("   V 2.0"));
    dress(Label3, QStringLiteral("color: #8fa8d6; font-size: 11pt; font-weight: bold;"));
    Label3->setGeometry(104, 64, 200, 22);

    Label6->setText(QStringLiteral(
        "\u00A1Drag and drop every web link on the KAVO bar, schedule it and you are done!"));
    dress(Label6, QStringLiteral("color: #ffc85a; font-size: 10pt; font-weight: bold;"), true);
    Label6->setGeometry(22, 104, width() - 44, 40);

    Label2->setText(QStringLiteral(
        "This software has been developed to be used in a personal system computer. Pellwick is "
        "not responsible of any other kind of activities that the user will involve this "
        "software. If you have any question about this software please mail us to: "
        "kavo@example.org"));
    dress(Label2, QStringLiteral("color: #c8d4ea; font-size: 8pt;"), true);
    Label2->setGeometry(28, 156, width() - 56, 84);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label5->setText(QStringLiteral("http://www.example.org/kavo"));
    dress(Label5, QStringLiteral("color: #7fb6ff; font-size: 9pt; text-decoration: underline;"));
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label5->setGeometry(22, 252, 300, 18);
    Label7->setText(QStringLiteral("Designed and drawn by the KAVO team"));
    dress(Label7, QStringLiteral("color: #8090b0; font-size: 8pt; font-style: italic;"));
    Label7->setGeometry(22, 270, 300, 16);

    Check1 = new QCheckBox(this);
    Check1->setGeometry(22, 296, 18, 18);
    Label4->setText(QStringLiteral("Don't show me this again"));
    dress(Label4, QStringLiteral("color: #eef2fa; font-size: 9pt;"));
    Label4->setGeometry(44, 294, 220, 22);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->installEventFilter(this);  // the caption ticks its box, as a check box's own would

    Image2 = new ImageButton(QStringLiteral("OK"), this);
    // OK is right-aligned 22 pixels from the edge, level with the check box row.
    Image2->setGeometry(width() - 22 - 84, 288, 84, 30);
    connect(Image2, &ImageButton::clicked, this, &StartNotice::Image2_Click);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Only a left-button release on the caption is taken and turns the box; every other event goes on
// to the base class.
bool StartNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Check1->toggle();
        return true;
    }
    return KavoWindow::eventFilter(watched, event);
}

// Only OK closes the notice: a close asked of the window itself (a window
// manager's key or menu) leaves it up.
void StartNotice::titleBarClose() {}

void StartNotice::Image2_Click() {
    // An unticked box saves nothing, so any stored value stays as it was.
    if (Check1->isChecked())
        platform::SaveSetting(schedule::kSettingsApp, schedule::kDebugSection, schedule::kNoticeKey,
                              QStringLiteral("0"));
    Registry::instance().unload(this);
}
