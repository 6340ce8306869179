/*
 * Builds the fixed 420×190 message window: frameless, on top, with a gradient background, an inset
 * border, a wrapping text label, a rule and an OK button, centred on the primary screen's
 * available area. ShowMessage gets it through win, shows it and sets the text; OK unloads it
 * through the registry.
 */
#include "notices/messagewindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "windows/registry.h"
#include "controls/imagebutton.h"

MessageWindow::MessageWindow() : KavoWindow(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("MessageWindow"));
    setFixedSize(420, 190);

    Picture1 = new QFrame(this);
    Picture1->setGeometry(rect());
    Picture1->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d2f4f, stop:1 #0d1626);"));
    Shape1 = new QFrame(this);
    Shape1->setGeometry(rect().adjusted(4, 4, -4, -4));
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid #8fa8d6; background: transparent;"));

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so characters that look like markup are shown as written.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setStyleSheet(QStringLiteral("color: #eef2fa; background: transparent;"));
    Label1->setGeometry(20, 18, width() - 40, 110);

    Line2 = new QFrame(this);
    Line2->setFrameShape(QFrame::HLine);
    Line2->setStyleSheet(QStringLiteral("color: #8fa8d6;"));
    Line2->setGeometry(20, 134, width() - 40, 2);

    Image1 = new ImageButton(QStringLiteral("OK"), this);
    Image1->setGeometry((width() - 80) / 2, 146, 80, 30);
    connect(Image1, &ImageButton::clicked, this, &MessageWindow::Image1_Click);

    // With no primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void MessageWindow::Image1_Click() { Registry::instance().unload(this); }

void ShowMessage(const QString& text) {
    MessageWindow* d = win<MessageWindow>();
    // Only shows the window and sets the text; control returns at once, before OK is pressed.
    d->setVisible(true);
    d->Label1->setText(text);
}
