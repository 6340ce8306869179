#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "windows/kavowindow.h"
#include "controls/glyphlabel.h"
#include "controls/twips.h"

class DropTargets;
class QMimeData;

// The drop bar: a small frameless window at the top right of the screen. It
// takes dropped links, opens the other windows and mirrors the transfer.
class DropBar : public KavoWindow {
    Q_OBJECT
public:
    DropBar();

    // The bar's sizes in twips: full width, and the strip it slides into at
    // the right edge; heights unrolled, rolled up to the title row, and grown
    // to show the address of a transfer; Label13's tops to match.
    static constexpr qint64 kFullWidth = 6030;
    static constexpr qint64 kStripWidth = 225;
    static constexpr qint64 kUnrolledHeight = 810;
    static constexpr qint64 kRolledHeight = 263;
    static constexpr qint64 kTransferHeight = 1215;
    static constexpr qint64 kLabel13Top = 240;
    static constexpr qint64 kLabel13TransferTop = 480;

    // The steps the main window asks for: grow to show a transfer's address
    // and shrink back afterwards (neither while rolled up; shrink only when
    // asked to with an address shown), and collapse into a rolled-up strip at
    // start for the small-bar setting.
    void growForTransfer();
    void shrinkAfterTransfer(bool onlyWithAddress);
    void collapseToStrip();

    // Geometry of the bar in twips (Left, Top, Width, Height).
    TwipGeometry geometryTw;
    // Geometry of Label13 in twips (its Top is read and set by the scheduler).
    TwipGeometry label13Tw;

    ClickLabel* Image1 = nullptr;   // show the main window
    ClickLabel* Image2 = nullptr;   // new download
    ClickLabel* Image3 = nullptr;   // maintenance
    ClickLabel* Image4 = nullptr;   // hide the main window
    ClickLabel* Image5 = nullptr;   // slide toggle
    ClickLabel* Image6 = nullptr;   // small icon
    ClickLabel* Label1 = nullptr;   // bar title
    ClickLabel* Label2 = nullptr;   // "KV V2.0"
    ClickLabel* Label3 = nullptr;   // speed text
    GlyphLabel* Label5 = nullptr;   // roll toggle
    GlyphLabel* Label6 = nullptr;   // exit
    GlyphLabel* Label7 = nullptr;   // quick help
    GlyphLabel* Label8 = nullptr;   // blinking folder, "1"/"0"
    GlyphLabel* Label9 = nullptr;   // pulsing disk, "<"
    GlyphLabel* Label10 = nullptr;  // busy indicator, "XXX" frames
    GlyphLabel* Label11 = nullptr;  // "x"
    GlyphLabel* Label12 = nullptr;  // "x"
    GlyphLabel* Label13 = nullptr;  // slide arrow, "4" out / "3" in
    QLineEdit* Text1 = nullptr;     // address being fetched
    QLineEdit* Text2 = nullptr;     // "1" slid out / "0" slid in (hidden)
    QLineEdit* minimiza = nullptr;  // "1" unrolled / "0" rolled up (hidden)
    QLineEdit* datosole = nullptr;  // "1" when NewGalleryWindow was opened by a drop (hidden)
    QTimer* Timer1 = nullptr;       // 2000 ms, folder blink
    QTimer* Timer2 = nullptr;       // 500 ms, animation and address copy

    void Form_Load() override;
    void Image1_Click();
    void Image2_Click();
    void Image3_Click();
    void Image4_Click();
    void Image5_Click();  // and Label13
    void Label5_Click();
    void Label6_Click();
    void Label7_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Form_OLEDragDrop(const QMimeData* Data);  // every drop target
    void agrega_elemento();
    void Form_Unload() override;

    // The bar's own background and the ten controls that take drops.
    QList<QWidget*> dropTargets() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();
    DropTargets* drops_ = nullptr;
};
