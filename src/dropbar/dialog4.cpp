/*
 * Dialog4 builds the drop bar's controls under the same names: hidden state edits and two timers
 * set to 2 s and 500 ms, neither connected nor started here. It ties one twip geometry to itself
 * and another to Label13. Form_Load makes it 6030 x 810 twips, with its left edge at the primary
 * screen's width less 6030 and its top at 0, and sets minimiza and Text2 to "1". Its handlers do
 * nothing.
 */
#include "dropbar/dialog4.h"

// Shell: controls and load geometry only. The rest comes with the drop bar work.
Dialog4::Dialog4() : KavoWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Dialog4"));
    for (ClickLabel** l : {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6, &Label1, &Label2, &Label3})
        *l = new ClickLabel(this);
    Label2->setText(QStringLiteral("KV V2.0"));
    for (GlyphLabel** g : {&Label5, &Label6, &Label7, &Label8, &Label9, &Label10, &Label11, &Label12, &Label13})
        *g = new GlyphLabel(QString(), this);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text2->hide();
    minimiza = new QLineEdit(this);
    minimiza->hide();
    datosole = new QLineEdit(this);
    datosole->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    // Attaching applies the still-zero values. The window moves to 0,0 and keeps its size, since a
    // window is resized only when both sizes are positive.
    geometryTw.attach(this);
    label13Tw.attach(Label13);
}

void Dialog4::Form_Load() {
    geometryTw.setRect(twips::screenWidth() - 6030, 0, 6030, 810);
    minimiza->setText(QStringLiteral("1"));
    Text2->setText(QStringLiteral("1"));
}
void Dialog4::Image1_Click() {}
void Dialog4::Image2_Click() {}
void Dialog4::Image3_Click() {}
void Dialog4::Image4_Click() {}
void Dialog4::Image5_Click() {}
void Dialog4::Label5_Click() {}
void Dialog4::Label6_Click() {}
void Dialog4::Label7_Click() {}
void Dialog4::Timer1_Timer() {}
void Dialog4::Timer2_Timer() {}
void Dialog4::Form_OLEDragDrop(const QMimeData*) {}
void Dialog4::agrega_elemento() {}
