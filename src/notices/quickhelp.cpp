/*
 * Builds the quick help window as one column of six plain-text labels (heading, lead,
 * illustration, instructions, prompt, address), 520 wide with 18-pixel margins. The illustration
 * is painted by helpPicture at the application's device pixel ratio. After the column is laid out,
 * the window is fixed to its height and centred on the primary screen.
 */
#include "notices/quickhelp.h"

#include <QGuiApplication>
#include <QScreen>

#include "notices/helppicture.h"

namespace {

constexpr int kMargin = 18;
constexpr int kWidth = 520;

}  // namespace

QuickHelp::QuickHelp()
    : KavoWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("QuickHelp"));
    setWindowTitle(QStringLiteral("KV V 2.0 Quick help"));
    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Image1}) {
        *l = new QLabel(this);
        (*l)->setTextFormat(Qt::PlainText);
        (*l)->setWordWrap(true);
    }

    Label1->setText(QStringLiteral("KAVO GALLERY SCHEDULER V2.0 Quick help"));
    QFont heading = font();
    // The heading is one and a half times the default point size.
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    heading.setBold(true);
    Label1->setFont(heading);
    Label1->setStyleSheet(QStringLiteral("color: #1d3f7a;"));

    Label2->setText(QStringLiteral(
        "KV is an easy to use system, It has been thinked to be your internet downloader "
        "scheduler."));
    QFont lead = font();
    lead.setBold(true);
    Label2->setFont(lead);

    // The picture fills the column's inner width, 520 − 2 × 18 = 484, at a height of 220.
    const QSize pictureSize(kWidth - 2 * kMargin, 220);
    Image1->setWordWrap(false);
    Image1->setFixedSize(pictureSize);
    Image1->setPixmap(helpPicture(pictureSize, qApp->devicePixelRatio()));

    Label3->setText(QStringLiteral(
        "To add a gallery is as easy as drag a gallery web address from the explorer or any "
        "other web resource included in a web page (Links, image properties...) to the KV's bar "
        "(placed in the upper right corner in your screen) with the mouse and drop it on KV bar. "
        "A new download add dialog will be opened so you can schedule it. You can also add a "
        "gallery, by clicking the button \"Add\"."));
    Label4->setText(QStringLiteral("For a more detailed help, go to:"));
    Label5->setText(QStringLiteral("http://www.example.org/kavo"));
    Label5->setStyleSheet(QStringLiteral("color: #1a5fd0; text-decoration: underline;"));
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // One column at a fixed width; each label as tall as its wrapped text.
    int y = kMargin;
    const int inner = kWidth - 2 * kMargin;
    for (QLabel* l : {Label1, Label2, Image1, Label3, Label4, Label5}) {
        // Text labels take the height their wrapped text needs at 484 pixels. The gap after each
        // is 12, except 2 after the prompt so it sits close to the address.
        const int h = l == Image1 ? pictureSize.height() : l->heightForWidth(inner);
        l->setGeometry(kMargin, y, inner, h);
        y += h + (l == Label4 ? 2 : 12);
    }
    // The loop's last step added a 12-pixel gap after the address; it is taken back before the
    // bottom margin is added.
    setFixedSize(kWidth, y - 12 + kMargin);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
