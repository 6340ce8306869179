/*
 * The drop bar is a frameless, always-on-top tool window whose labels act as buttons. Its glyph
 * labels show a blinking folder, a pulsing disk and a three-frame busy strip, and it accepts
 * dropped addresses. Its geometry lives in two TwipGeometry objects, one for the window and one
 * for the slide arrow Label13. The hidden edits Text2 (slid out "1", in "0") and minimiza
 * (unrolled "1", rolled "0") hold the state that the click handlers read to pick a direction.
 * Form_Load places the bar and starts both timers, and Form_Unload stops them. A drop and the
 * new-gallery button both lead to NewGalleryWindow through agrega_elemento.
 */
#include "dropbar/dropbar.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <optional>

#include "windows/registry.h"
#include "controls/logo.h"
#include "dropbar/barpictures.h"
#include "dropbar/droptargets.h"
#include "dropbar/rules/droptext.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "notices/quickhelp.h"
#include "mainwindow/mainwindow.h"

namespace {

// Shown when a drop carries neither plain text nor an address.
const QString kDropHelp = QStringLiteral(
    "To schedule an image, make click with the right button, have a look to its properties, "
    "once you select with the mouse the address, drag and drop it on KAVO");

// The three frames of the busy indicator, in the order they follow each other.
const QString kFrameRight = QStringLiteral("        XXX");
// Every frame is 11 characters wide, and the blocks step three columns left per frame.
// Timer2_Timer compares the frames as exact strings, so changing one frame means the others must
// still match it.
const QString kFrameMiddle = QStringLiteral("     XXX   ");
const QString kFrameLeft = QStringLiteral("  XXX      ");

const QColor kTitleInk(238, 242, 250);
const QColor kDimInk(160, 180, 215);

// Each value is converted on its own. For example, 450 twips becomes 30 px at 96 dpi.
void placeTw(QWidget* w, qint64 left, qint64 top, qint64 width, qint64 height) {
    w->setGeometry(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width),
                   twips::toPixels(height));
}

QFont sized(QFont f, qreal points, bool bold = false) {
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void colour(QWidget* w, const QColor& ink) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, ink);
    w->setPalette(pal);
}

// The picture is drawn at the widget's current size, so the widget must already be placed.
// placeControls calls this only after placeTw.
QPixmap pictureFor(BarPicture kind, const QWidget* w) {
    return barPicture(kind, w->size(), qApp->devicePixelRatio());
}

// The text a drop carries: the first line of its plain text, else the first
// address of its URL list (some browsers and file managers send only that),
// else nothing.
std::optional<QString> droppedText(const QMimeData* data) {
    // Null data yields nothing; Form_OLEDragDrop then shows the drop help.
    if (!data) return std::nullopt;
    // Not hasText(): Qt counts an address list as text and would join them all.
    if (data->hasFormat(QStringLiteral("text/plain")) ||
        data->hasFormat(QStringLiteral("text/plain;charset=utf-8")))
        return droptext::firstLine(data->text());
    // The address comes out in fully encoded form, with percent escapes kept.
    if (data->hasUrls() && !data->urls().isEmpty())
        return data->urls().first().toString(QUrl::FullyEncoded);
    return std::nullopt;
}

}  // namespace

DropBar::DropBar()
    : KavoWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("DropBar"));
    setWindowTitle(QStringLiteral("KAVO"));
    // Showing the bar does not take focus from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    colour(this, kTitleInk);
    setFont(sized(font(), 8));

    for (ClickLabel** l :
         {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Label1, &Label2, &Label3})
        *l = new ClickLabel(this);
    Label1->setText(QStringLiteral("KAVO Gallery Scheduler"));
    Label2->setText(QStringLiteral("KV V2.0"));
    for (GlyphLabel** g :
         {&Label5, &Label6, &Label7, &Label8, &Label9, &Label10, &Label11, &Label12, &Label13})
        *g = new GlyphLabel(QString(), this);
    // The up triangle matches the "1" that Form_Load writes to minimiza. The textChanged handler
    // below keeps the two in step afterwards.
    Label5->setText(QStringLiteral("\u25B2"));
    Label6->setText(QStringLiteral("\u2715"));
    Label7->setText(QStringLiteral("?"));
    Label8->setText(QStringLiteral("1"));
    Label9->setText(QStringLiteral("<"));
    // Label10 starts on the first frame so Timer2_Timer's chain can run. A text that matches no
    // frame would stop the animation.
    Label10->setText(kFrameRight);
    Label11->setText(QStringLiteral("x"));
    Label12->setText(QStringLiteral("x"));
    // "4" paints as the right arrow, the glyph used while the bar is slid out.
    Label13->setText(QStringLiteral("4"));

    Text1 = new QLineEdit(this);
    // Text1 only mirrors the main window's Label3 (see Timer2_Timer). It takes no typing, focus or
    // drops of its own.
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    Text1->setAcceptDrops(false);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text2 = new QLineEdit(this);
    Text2->hide();
    minimiza = new QLineEdit(this);
    minimiza->hide();
    datosole = new QLineEdit(this);
    datosole->hide();
    Image4->hide();  // the main window starts hidden

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);

    const std::pair<QWidget*, const char*> names[] = {
        {Image1, "Image1"},     {Image2, "Image2"},    {Image3, "Image3"},   {Image4, "Image4"},
        {Image5, "Image5"},     {Image6, "Image6"},    {Label1, "Label1"},   {Label2, "Label2"},
        {Label3, "Label3"},     {Label5, "Label5"},    {Label6, "Label6"},   {Label7, "Label7"},
        {Label8, "Label8"},     {Label9, "Label9"},    {Label10, "Label10"}, {Label11, "Label11"},
        {Label12, "Label12"},   {Label13, "Label13"},  {Text1, "Text1"},     {Text2, "Text2"},
        {minimiza, "minimiza"}, {datosole, "datosole"}};
    for (const auto& [control, name] : names) control->setObjectName(QLatin1String(name));

    // Controls are placed before the window's geometry is attached. Attaching then moves the bar
    // to 0,0 at its current size, and Form_Load later sets its real rectangle.
    placeControls();
    geometryTw.attach(this);

    connect(Image1, &ClickLabel::clicked, this, &DropBar::Image1_Click);
    connect(Image2, &ClickLabel::clicked, this, &DropBar::Image2_Click);
    connect(Image3, &ClickLabel::clicked, this, &DropBar::Image3_Click);
    connect(Image4, &ClickLabel::clicked, this, &DropBar::Image4_Click);
    connect(Image5, &ClickLabel::clicked, this, &DropBar::Image5_Click);
    // The arrow lies on the slide tab, so a click on it slides the bar just as the tab does.
    connect(Label13, &GlyphLabel::clicked, this, &DropBar::Image5_Click);
    connect(Label5, &GlyphLabel::clicked, this, &DropBar::Label5_Click);
    connect(Label6, &GlyphLabel::clicked, this, &DropBar::Label6_Click);
    connect(Label7, &GlyphLabel::clicked, this, &DropBar::Label7_Click);
    // The roll glyph points the way the next click goes, whoever rolled the bar.
    connect(minimiza, &QLineEdit::textChanged, this, [this](const QString& state) {
        // The up triangle shows while unrolled, since the next click rolls up; the down triangle
        // shows while rolled.
        Label5->setText(state == QStringLiteral("1") ? QStringLiteral("\u25B2")
                                                     : QStringLiteral("\u25BC"));
    });
    connect(Timer1, &QTimer::timeout, this, &DropBar::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &DropBar::Timer2_Timer);

    // Every control in dropTargets() except the bar itself is added to the DropTargets built on
    // the bar. All drops lead to Form_OLEDragDrop.
    drops_ = new DropTargets(this, [this](const QMimeData* data) { Form_OLEDragDrop(data); });
    for (QWidget* target : dropTargets())
        if (target != this) drops_->add(target);
}

// The bar is 6030 x 810 twips: a title row (the whole bar when rolled up), a
// row of buttons and indicators, and below it the address row that shows
// while the bar stands 1215 high for a transfer. The slide tab runs down the
// left edge: it is all that stays visible when the bar is slid in.
void DropBar::placeControls() {
    // The tab starts at the unrolled height; resizeEvent later stretches it to whatever height the
    // bar has.
    placeTw(Image5, 0, 0, kStripWidth, kUnrolledHeight);
    // The arrow's geometry is attached before setRect, so the rectangle reaches the label at once.
    label13Tw.attach(Label13);
    label13Tw.setRect(0, kLabel13Top, kStripWidth, kRolledHeight);
    Label13->setAlignment(Qt::AlignCenter);
    Label13->setFont(sized(font(), 8));

    // Title row.
    placeTw(Image6, 285, 24, 215, 215);
    placeTw(Label1, 570, 0, 2280, kRolledHeight);
    Label1->setFont(sized(font(), 8, true));
    placeTw(Label2, 2880, 0, 1200, kRolledHeight);
    Label2->setFont(sized(font(), 7));
    colour(Label2, kDimInk);
    // From left to right: help, roll and exit at 5115, 5415 and 5715, each 300 wide, so the last
    // one ends at 6015, just inside the 6030-wide bar.
    const std::array<GlyphLabel*, 3> corner{Label7, Label5, Label6};
    for (size_t i = 0; i < corner.size(); ++i) {
        placeTw(corner[i], 5115 + qint64(i) * 300, 0, 300, kRolledHeight);
        corner[i]->setAlignment(Qt::AlignCenter);
        corner[i]->setFont(sized(font(), 9, true));
        corner[i]->setCursor(Qt::PointingHandCursor);
    }

    // Buttons and indicators.
    const std::array<ClickLabel*, 4> buttons{Image1, Image4, Image2, Image3};
    // Image1 and Image4 share the spot at 330. Image1_Click and Image4_Click swap their
    // visibility, so one shows at a time.
    const std::array<qint64, 4> buttonLeft{330, 330, 840, 1350};
    for (size_t i = 0; i < buttons.size(); ++i) {
        placeTw(buttons[i], buttonLeft[i], 315, 450, 450);
        buttons[i]->setCursor(Qt::PointingHandCursor);
    }
    Image5->setCursor(Qt::PointingHandCursor);
    Label13->setCursor(Qt::PointingHandCursor);
    placeTw(Label8, 1935, 330, 330, 420);
    Label8->setFont(sized(font(), 13));
    colour(Label8, QColor(255, 200, 90));
    placeTw(Label9, 2265, 330, 360, 420);
    Label9->setFont(sized(font(), 13));
    colour(Label9, QColor(130, 190, 255));
    for (GlyphLabel* g : {Label8, Label9}) g->setAlignment(Qt::AlignCenter);
    placeTw(Label10, 2640, 330, 1560, 420);
    Label10->setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 8));
    Label10->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    colour(Label10, QColor(110, 220, 130));
    // The two crosses sit on the busy strip's ends, at 2640 and at 3960 + 240 = 4200, where
    // Label10 ends. Timer2_Timer hides them on every tick.
    placeTw(Label11, 2640, 330, 240, 420);
    placeTw(Label12, 3960, 330, 240, 420);
    for (GlyphLabel* g : {Label11, Label12}) {
        g->setAlignment(Qt::AlignCenter);
        colour(g, QColor(255, 110, 110));
    }
    placeTw(Label3, 4230, 315, 1740, 450);
    Label3->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    Label3->setFont(sized(font(), 10, true));

    // Address row.
    placeTw(Text1, 330, 855, 5640, 300);
    Text1->setFont(sized(font(), 7));
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, QColor(12, 20, 36));
    pal.setColor(QPalette::Text, kTitleInk);
    Text1->setPalette(pal);

    Image1->setPixmap(pictureFor(BarPicture::ShowMain, Image1));
    Image4->setPixmap(pictureFor(BarPicture::HideMain, Image4));
    Image2->setPixmap(pictureFor(BarPicture::NewDownload, Image2));
    Image3->setPixmap(pictureFor(BarPicture::Maintenance, Image3));
    // The logo is drawn at Image6's pixel width; its 215 twips are 14 px at 96 dpi.
    Image6->setPixmap(logo::pixmap(Image6->width(), qApp->devicePixelRatio()));

    const std::pair<QWidget*, const char*> tips[] = {{Image1, "Show the main window"},
                                                     {Image4, "Hide the main window"},
                                                     {Image2, "New gallery"},
                                                     {Image3, "Update gallery data"},
                                                     {Image5, "Slide the bar"},
                                                     {Label13, "Slide the bar"},
                                                     {Label5, "Roll the bar"},
                                                     {Label7, "Quick help"},
                                                     {Label6, "Exit KAVO"}};
    for (const auto& [control, tip] : tips) {
        control->setToolTip(QLatin1String(tip));
        control->setAccessibleName(QLatin1String(tip));
    }

    Label13->raise();  // the arrow lies on the slide tab
}

QList<QWidget*> DropBar::dropTargets() const {
    // const_cast lets the bar stand in a list of non-const pointers. It comes first, and the
    // constructor skips it.
    return {const_cast<DropBar*>(this),
            Image1,
            Image2,
            Image3,
            Image4,
            Image5,
            Image6,
            Label1,
            Label2,
            Label3,
            Label13};
}

// The slide tab runs the bar's whole height, whatever the height is.
void DropBar::resizeEvent(QResizeEvent*) {
    // The tab keeps its width and takes the new height. Its picture is redrawn so the grip dots
    // appear or vanish with the 40 px threshold in drawSlide.
    Image5->setGeometry(0, 0, Image5->width(), height());
    Image5->setPixmap(pictureFor(BarPicture::Slide, Image5));
}

void DropBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient body(0, 0, 0, height());
    body.setColorAt(0, QColor(38, 58, 96));
    body.setColorAt(1, QColor(14, 24, 44));
    p.fillRect(rect(), body);
    // The dark title band is as tall as the rolled-up bar, so rolling up leaves exactly this band.
    const int titleHeight = twips::toPixels(kRolledHeight);
    p.fillRect(QRect(0, 0, width(), titleHeight), QColor(12, 20, 36));
    p.setPen(QColor(70, 96, 140));
    p.drawLine(0, titleHeight, width(), titleHeight);
    p.setPen(QColor(143, 168, 214));
    // Shrinking the rectangle by one pixel keeps the outline's right and bottom edges inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DropBar::Form_Load() {
    // The bar's right edge meets the primary screen's right edge and its top meets that screen's
    // top, even when other screens lie to the left or above.
    geometryTw.setRect(twips::screenRight() - kFullWidth, twips::screenTop(), kFullWidth,
                       kUnrolledHeight);
    // Both edits start at "1", for unrolled and slid out. The change from their empty start fires
    // minimiza's textChanged.
    minimiza->setText(QStringLiteral("1"));
    Text2->setText(QStringLiteral("1"));
    Timer1->start();
    Timer2->start();
}

// A timer tick after unload must not reach the other windows (and load them
// again): the program is ending.
void DropBar::Form_Unload() {
    Timer1->stop();
    Timer2->stop();
}

void DropBar::Image1_Click() {
    // Showing the main window swaps in the hide button; Image4_Click does the reverse.
    win<MainWindow>()->setVisible(true);
    Image4->setVisible(true);
    Image1->setVisible(false);
}

void DropBar::Image4_Click() {
    win<MainWindow>()->setVisible(false);
    Image4->setVisible(false);
    Image1->setVisible(true);
}

void DropBar::Image2_Click() { agrega_elemento(); }

void DropBar::Image3_Click() {
    UpdateGalleryWindow* form = win<UpdateGalleryWindow>();
    form->setVisible(true);
    form->show();
    form->raise();
}

// Slide: in to a strip at the right edge, or out to full width. Positions are
// wide integers, so a screen of any width works; w is the primary screen's
// right edge, which is its width when it starts at the left of the desktop.
void DropBar::Image5_Click() {
    // Sliding in walks the left edge from w - kFullWidth to w - kStripWidth while the width
    // shrinks from kFullWidth to kStripWidth. The right edge stays at w throughout.
    const qint64 w = twips::screenRight();
    // Any text other than "1", including empty, counts as slid in.
    if (Text2->text() != QStringLiteral("1")) {
        geometryTw.walkLeft(w - kStripWidth, w - kFullWidth - kStripWidth);
        geometryTw.walkWidth(kStripWidth, kFullWidth);
        Text2->setText(QStringLiteral("1"));
        Label13->setText(QStringLiteral("4"));
    } else {
        geometryTw.walkLeft(w - kFullWidth, w - kStripWidth);
        geometryTw.walkWidth(kFullWidth, kStripWidth);
        Text2->setText(QStringLiteral("0"));
        Label13->setText(QStringLiteral("3"));
    }
}

void DropBar::growForTransfer() {
    // A rolled-up bar does not grow, so the address row appears only while the bar is unrolled.
    if (geometryTw.height() == kRolledHeight) return;
    geometryTw.walkHeight(kUnrolledHeight, kTransferHeight);
    label13Tw.setTop(kLabel13TransferTop);
}

void DropBar::shrinkAfterTransfer(bool onlyWithAddress) {
    if (geometryTw.height() == kRolledHeight) return;
    // With onlyWithAddress set, a bar whose address row is empty keeps its transfer height.
    if (onlyWithAddress && Text1->text().isEmpty()) return;
    geometryTw.walkHeight(kTransferHeight, kUnrolledHeight);
    label13Tw.setTop(kLabel13Top);
}

void DropBar::collapseToStrip() {
    // Both state edits go to "0" first. Through textChanged, minimiza's change turns Label5 into
    // the down triangle.
    Text2->setText(QStringLiteral("0"));
    minimiza->setText(QStringLiteral("0"));
    const qint64 w = twips::screenRight();
    geometryTw.walkLeft(w - kFullWidth, w - kStripWidth);
    geometryTw.walkWidth(kFullWidth, kStripWidth);
    geometryTw.walkHeight(kUnrolledHeight, kRolledHeight);
    Label13->setText(QStringLiteral("3"));
    // With the bar rolled up to the title row, the arrow moves to the top.
    label13Tw.setTop(0);
}

// Roll: up to the title row (the main window goes away with it), or down to
// the full height (the main window stays as it is).
void DropBar::Label5_Click() {
    // Any text other than "1" counts as rolled up, so that branch unrolls the bar.
    if (minimiza->text() != QStringLiteral("1")) {
        geometryTw.walkHeight(kRolledHeight, kUnrolledHeight);
        label13Tw.setTop(kLabel13Top);
        minimiza->setText(QStringLiteral("1"));
    } else {
        win<MainWindow>()->setVisible(false);
        Image4->setVisible(false);
        Image1->setVisible(true);
        geometryTw.walkHeight(kUnrolledHeight, kRolledHeight);
        label13Tw.setTop(0);
        minimiza->setText(QStringLiteral("0"));
    }
}

void DropBar::Label6_Click() {
    // The main window's scheduler is stopped only when loaded returns a window; all windows are
    // unloaded after that.
    if (MainWindow* form = Registry::instance().loaded<MainWindow>()) form->scheduler->stop();
    Registry::instance().unloadAll();
}

void DropBar::Label7_Click() {
    QuickHelp* help = win<QuickHelp>();
    help->setVisible(true);
    help->raise();
    help->activateWindow();
}

void DropBar::Timer1_Timer() {
    // Every 2 s tick flips "1" and "0", which paint as the lit and dark folder.
    Label8->setText(Label8->text() == QStringLiteral("1") ? QStringLiteral("0")
                                                          : QStringLiteral("1"));
}

void DropBar::Timer2_Timer() {
    Label11->setVisible(false);
    Label12->setVisible(false);
    const QString frame = Label10->text();
    if (frame == kFrameRight) {
        Label10->setText(kFrameMiddle);
        // The disk grows to 16 pt as the strip leaves the right frame and returns to 13 pt as it
        // comes back. It pulses once per three 500 ms ticks.
        Label9->setFont(sized(Label9->font(), 16));
    } else if (frame == kFrameMiddle) {
        Label10->setText(kFrameLeft);
    } else if (frame == kFrameLeft) {
        Label10->setText(kFrameRight);
        Label9->setFont(sized(Label9->font(), 13));
    }
    // Every tick copies the main window's Label3 into the address row.
    Text1->setText(win<MainWindow>()->Label3->text());
}

// A drop never stores anything: it opens the new-download window with the
// dropped address and the hours offered; the user saves from there.
void DropBar::Form_OLEDragDrop(const QMimeData* Data) {
    datosole->setText(QStringLiteral("1"));
    NewGalleryWindow* form = win<NewGalleryWindow>();
    form->show();
    // Without text, the help message shows, and the window is still opened and its hours still
    // filled by agrega_elemento.
    if (const std::optional<QString> text = droppedText(Data))
        form->Text1->setText(*text);
    else
        ShowMessage(kDropHelp);
    agrega_elemento();
}

// The new-download window, shown with the 24 hours added to its list.
void DropBar::agrega_elemento() {
    NewGalleryWindow* form = win<NewGalleryWindow>();
    form->setVisible(true);
    form->raise();
    form->selectors->Fill();
}
