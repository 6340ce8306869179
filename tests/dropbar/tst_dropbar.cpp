/*
 * Drives the floating DropBar through its controls and timers and checks both its layout in twips
 * (geometryTw) and the pixels Qt gives it on screen. Clicks on picture buttons and glyph labels
 * slide the bar between full width and a thin strip, roll it between two heights, show or hide the
 * main window, and open the new-download, maintenance and quick-help windows. The texts of
 * controls such as Text2, minimiza and Label13 are read back as the bar's state flags. The two
 * timer handlers are called directly rather than waited for. Each test gets a fresh work directory
 * in init, and cleanup destroys every window through Registry, so every test fetches its windows
 * anew through win<T>().
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "maintenance/updategallerywindow.h"
#include "notices/quickhelp.h"
#include "mainwindow/mainwindow.h"
#include "support/mouse.h"
#include "support/sandbox.h"

namespace {

// Collects the row texts in list order, so a comparison catches both missing rows and rows
// repeated or reordered.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Whether a control lies wholly inside what the bar shows of itself.
bool showsWhole(const DropBar* bar, const QWidget* control) {
    // isVisibleTo(bar) judges the control against the bar alone, so it holds even before the bar
    // is shown. The rectangle test compares the control's geometry with the bar's own rect, which
    // holds in the bar's coordinates for controls parented to the bar; a control partly cut off by
    // the edge fails.
    return control->isVisibleTo(bar) && bar->rect().contains(control->geometry());
}

}  // namespace

class TestDropBar : public QObject {
    Q_OBJECT
private:
    // The bar starts hidden, so tests that click controls or read pixel geometry show it first.
    DropBar* shownBar() {
        DropBar* bar = win<DropBar>();
        bar->show();
        return bar;
    }

private slots:
    // Each test starts in an empty work directory, so nothing written by an earlier test is read
    // back.
    void init() { sandbox::freshWorkDir(); }
    // Every window is destroyed after each test, so the next win<T>() call starts from a newly
    // loaded window and no layout flags carry over.
    void cleanup() { Registry::instance().destroyAll(); }

    void loadPutsTheBarAtTheTopRight() {
        const qint64 w = twips::screenWidth();
        DropBar* bar = win<DropBar>();
        QVERIFY(!bar->isVisible());  // the first scheduler tick shows it
        // Left edge = screen width minus kFullWidth, so the bar's right edge meets the screen's
        // right edge.
        QCOMPARE(bar->geometryTw.left(), w - DropBar::kFullWidth);
        QCOMPARE(bar->geometryTw.top(), qint64(0));
        QCOMPARE(bar->geometryTw.width(), DropBar::kFullWidth);
        QCOMPARE(bar->geometryTw.height(), DropBar::kUnrolledHeight);
        // The flags after load are "1" for minimiza, "1" for Text2 and "4" for Label13, the values
        // the slide and roll tests below flip to "0" and "3".
        QCOMPARE(bar->minimiza->text(), QStringLiteral("1"));
        QCOMPARE(bar->Text2->text(), QStringLiteral("1"));
        QCOMPARE(bar->Label13->text(), QStringLiteral("4"));
        QCOMPARE(bar->label13Tw.top(), qint64(240));
        QCOMPARE(bar->Label2->text(), QStringLiteral("KV V2.0"));
        // Timer1 (2000 ms) drives the folder blink and Timer2 (500 ms) the animation step tested
        // further down.
        QVERIFY(bar->Timer1->isActive());
        QCOMPARE(bar->Timer1->interval(), 2000);
        QVERIFY(bar->Timer2->isActive());
        QCOMPARE(bar->Timer2->interval(), 500);
        // The main window starts hidden: the show button is the one offered.
        QVERIFY(bar->Image1->isVisibleTo(bar));
        QVERIFY(!bar->Image4->isVisibleTo(bar));

        const Qt::WindowFlags flags = bar->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // Masking with WindowType_Mask isolates the window type, which must be exactly Tool, apart
        // from the hint flags checked above.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);

        // On screen: 402 x 54 pixels at 96 dpi, flush with the top right corner.
        bar->show();
        QCOMPARE(bar->geometry(), QRect(twips::toPixels(w - DropBar::kFullWidth), 0, 402, 54));
        // right() is the last pixel column inside the rectangle, so right() + 1 equal to the
        // screen width in pixels means no gap at the right edge.
        QCOMPARE(bar->geometry().right() + 1, twips::toPixels(w));
    }

    // Each listed control must lie wholly inside the bar in its default unrolled, slid-out layout.
    void buttonsSitInsideTheBar() {
        DropBar* bar = shownBar();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 bar->Image1, bar->Image2, bar->Image3, bar->Image5, bar->Image6, bar->Label1,
                 bar->Label2, bar->Label3, bar->Label5, bar->Label6, bar->Label7, bar->Label8,
                 bar->Label9, bar->Label10, bar->Label13})
            QVERIFY2(bar->rect().contains(control->geometry()), qPrintable(control->objectName()));
        // Texts are whole, the speed of a fast transfer included.
        bar->Label3->setText(QStringLiteral("12345 Kb/s"));
        // A label passes only when its text's horizontal advance in its own font fits its width,
        // so no text is clipped.
        for (QLabel* l : {bar->Label1, bar->Label2, bar->Label3})
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                     qPrintable(l->text()));
        // The address row shows only while the bar is raised for a transfer.
        QVERIFY(!bar->rect().contains(bar->Text1->geometry()));
        // Setting the height in twips resizes the bar, after which Text1 must come wholly into
        // view.
        bar->geometryTw.setHeight(DropBar::kTransferHeight);
        QVERIFY(showsWhole(bar, bar->Text1));
    }

    void slideTwiceFromLoad() {
        const qint64 w = twips::screenWidth();
        DropBar* bar = shownBar();

        // The first click on Image5 slides the bar in to a strip of kStripWidth at the right edge,
        // keeping height and top; Text2 turns "0" and the arrow text "3".
        QTest::mouseClick(bar->Image5, Qt::LeftButton);
        QCOMPARE(bar->geometryTw.left(), w - DropBar::kStripWidth);
        QCOMPARE(bar->geometryTw.width(), DropBar::kStripWidth);
        QCOMPARE(bar->geometryTw.height(), DropBar::kUnrolledHeight);
        QCOMPARE(bar->geometryTw.top(), qint64(0));
        QCOMPARE(bar->Text2->text(), QStringLiteral("0"));
        QCOMPARE(bar->Label13->text(), QStringLiteral("3"));
        // At 15 twips per pixel the strip is 15 pixels wide and 54 pixels high.
        QCOMPARE(bar->geometry(), QRect(twips::toPixels(w - DropBar::kStripWidth), 0, 15, 54));

        QTest::mouseClick(bar->Image5, Qt::LeftButton);
        // The second click restores full width but not the first position: the check after this
        // gives left + width = w - kStripWidth, so 6255 = kFullWidth + kStripWidth and the bar
        // ends one strip short of the screen edge.
        QCOMPARE(bar->geometryTw.left(), w - 6255);
        QCOMPARE(bar->geometryTw.width(), DropBar::kFullWidth);
        QCOMPARE(bar->geometryTw.left() + bar->geometryTw.width(), w - DropBar::kStripWidth);
        QCOMPARE(bar->Text2->text(), QStringLiteral("1"));
        QCOMPARE(bar->Label13->text(), QStringLiteral("4"));
        QCOMPARE(bar->geometry().width(), 402);
    }

    // Label13 slides the bar exactly as Image5 does, both ways, with the same twip positions.
    void arrowSlidesToo() {
        const qint64 w = twips::screenWidth();
        DropBar* bar = shownBar();
        QTest::mouseClick(bar->Label13, Qt::LeftButton);
        QCOMPARE(bar->geometryTw.left(), w - DropBar::kStripWidth);
        QCOMPARE(bar->Label13->text(), QStringLiteral("3"));
        QTest::mouseClick(bar->Label13, Qt::LeftButton);
        QCOMPARE(bar->geometryTw.left(), w - 6255);
        QCOMPARE(bar->Label13->text(), QStringLiteral("4"));
    }

    // Image1 first shows the main window; rolling up with Label5 then hides it, and unrolling
    // leaves it hidden.
    void rollUpHidesTheMainWindowRollDownLeavesItHidden() {
        DropBar* bar = shownBar();
        QTest::mouseClick(bar->Image1, Qt::LeftButton);
        MainWindow* main = Registry::instance().loaded<MainWindow>();
        QVERIFY(main && main->isVisible());
        QVERIFY(bar->Image4->isVisibleTo(bar));

        QTest::mouseClick(bar->Label5, Qt::LeftButton);
        QVERIFY(!main->isVisible());
        QVERIFY(bar->Image1->isVisibleTo(bar));
        QVERIFY(!bar->Image4->isVisibleTo(bar));
        QCOMPARE(bar->geometryTw.height(), DropBar::kRolledHeight);
        // Rolling moves the slide arrow from top 240 to top 0 so it stays inside the shorter bar,
        // and minimiza records the rolled state as "0".
        QCOMPARE(bar->label13Tw.top(), qint64(0));
        QCOMPARE(bar->minimiza->text(), QStringLiteral("0"));
        QCOMPARE(bar->height(), twips::toPixels(DropBar::kRolledHeight));
        QCOMPARE(bar->Label5->text(), QStringLiteral("\u25BC"));  // points down: unroll

        QTest::mouseClick(bar->Label5, Qt::LeftButton);
        QVERIFY(!main->isVisible());
        QVERIFY(bar->Image1->isVisibleTo(bar));
        QCOMPARE(bar->geometryTw.height(), DropBar::kUnrolledHeight);
        QCOMPARE(bar->label13Tw.top(), qint64(240));
        QCOMPARE(bar->minimiza->text(), QStringLiteral("1"));
        QCOMPARE(bar->Label5->text(), QStringLiteral("\u25B2"));  // points up: roll up
        // Rolling never moves the bar sideways.
        QCOMPARE(bar->geometryTw.left(), twips::screenWidth() - DropBar::kFullWidth);
        QCOMPARE(bar->geometryTw.width(), DropBar::kFullWidth);
    }

    // In each of the four layouts the toggles that lead back stay in sight.
    void everyLayoutKeepsItsWayBack_data() {
        QTest::addColumn<bool>("rolled");
        QTest::addColumn<bool>("slidIn");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::newRow("unrolled, slid out") << false << false << DropBar::kFullWidth << DropBar::kUnrolledHeight;
        QTest::newRow("unrolled, slid in") << false << true << DropBar::kStripWidth << DropBar::kUnrolledHeight;
        QTest::newRow("rolled up, slid out") << true << false << DropBar::kFullWidth << DropBar::kRolledHeight;
        QTest::newRow("rolled up, slid in") << true << true << DropBar::kStripWidth << DropBar::kRolledHeight;
    }
    void everyLayoutKeepsItsWayBack() {
        QFETCH(bool, rolled);
        QFETCH(bool, slidIn);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        DropBar* bar = shownBar();
        // Rolling happens before sliding, so the "rolled up, slid in" row reaches the strip from
        // an already rolled bar.
        if (rolled) QTest::mouseClick(bar->Label5, Qt::LeftButton);
        if (slidIn) QTest::mouseClick(bar->Image5, Qt::LeftButton);
        QCOMPARE(bar->geometryTw.width(), width);
        QCOMPARE(bar->geometryTw.height(), height);

        // The slide arrow is the only control checked in every layout, since in a strip it is the
        // one way back to full width.
        QVERIFY(showsWhole(bar, bar->Label13));  // the slide arrow, always
        if (!slidIn) {
            for (QWidget* c :
                 {static_cast<QWidget*>(bar->Label5), static_cast<QWidget*>(bar->Label6),
                  static_cast<QWidget*>(bar->Label7), static_cast<QWidget*>(bar->Label1)})
                QVERIFY2(showsWhole(bar, c), qPrintable(c->objectName()));
        }
        if (!slidIn && !rolled) {
            for (QWidget* c :
                 {static_cast<QWidget*>(bar->Image1), static_cast<QWidget*>(bar->Image2),
                  static_cast<QWidget*>(bar->Image3), static_cast<QWidget*>(bar->Label3)})
                QVERIFY2(showsWhole(bar, c), qPrintable(c->objectName()));
        }
        // In a rolled bar the new-download button lies wholly outside, not merely partly clipped.
        if (rolled) QVERIFY(!bar->rect().intersects(bar->Image2->geometry()));
    }

    // The main window's collapsed start rolls the bar by writing its flags.
    void rollGlyphFollowsACollapsedStart() {
        // The bar is never shown here; its state is changed by writing the flag and height
        // directly.
        DropBar* bar = win<DropBar>();
        QCOMPARE(bar->Label5->text(), QStringLiteral("\u25B2"));
        bar->minimiza->setText(QStringLiteral("0"));
        // The glyph turns to the down arrow from the written state, with no click on Label5.
        bar->geometryTw.walkHeight(DropBar::kUnrolledHeight, DropBar::kRolledHeight);
        QCOMPARE(bar->Label5->text(), QStringLiteral("\u25BC"));
        // Since minimiza already reads "0", the click unrolls to kUnrolledHeight and the glyph
        // points up again.
        bar->Label5_Click();
        QCOMPARE(bar->geometryTw.height(), DropBar::kUnrolledHeight);
        QCOMPARE(bar->Label5->text(), QStringLiteral("\u25B2"));
    }

    // Image1 and Image4 swap places: only one of them is visible at a time, matching whether the
    // main window is shown.
    void showAndHideTheMainWindow() {
        DropBar* bar = shownBar();
        QTest::mouseClick(bar->Image1, Qt::LeftButton);
        QVERIFY(win<MainWindow>()->isVisible());
        QVERIFY(bar->Image4->isVisibleTo(bar));
        QVERIFY(!bar->Image1->isVisibleTo(bar));
        QTest::mouseClick(bar->Image4, Qt::LeftButton);
        QVERIFY(!win<MainWindow>()->isVisible());
        QVERIFY(!bar->Image4->isVisibleTo(bar));
        QVERIFY(bar->Image1->isVisibleTo(bar));
    }

    // Each click on Image2 opens the same new-download window and appends the hour labels to List1
    // again instead of replacing them.
    void newDownloadOffersTheHoursEachTime() {
        DropBar* bar = shownBar();
        bar->datosole->setText(QStringLiteral("0"));
        QTest::mouseClick(bar->Image2, Qt::LeftButton);
        NewGalleryWindow* form = Registry::instance().loaded<NewGalleryWindow>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(items(form->List1), SelectorSet::hourLabels());
        QTest::mouseClick(bar->Image2, Qt::LeftButton);
        // 48 rows after two clicks, with each hour label appearing exactly twice, show the second
        // set was appended to the first.
        QCOMPARE(form->List1->count(), 48);
        for (const QString& label : SelectorSet::hourLabels())
            QCOMPARE(items(form->List1).count(label), 2);
        // Not a drop: the flag stays as it was.
        QCOMPARE(bar->datosole->text(), QStringLiteral("0"));
    }

    // The bar's picture buttons and glyphs take a double click as one click.
    void doubleClickIsOneClick() {
        // sandbox::doubleClick on each control must give exactly one toggle: one opening with a
        // single set of hour labels, one slide in, one slide out, one roll.
        DropBar* bar = shownBar();
        sandbox::doubleClick(bar->Image2);
        NewGalleryWindow* form = Registry::instance().loaded<NewGalleryWindow>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(items(form->List1), SelectorSet::hourLabels());
        sandbox::doubleClick(bar->Image5);
        QCOMPARE(bar->Text2->text(), QStringLiteral("0"));
        QCOMPARE(bar->geometryTw.width(), DropBar::kStripWidth);
        sandbox::doubleClick(bar->Label13);
        QCOMPARE(bar->Text2->text(), QStringLiteral("1"));
        QCOMPARE(bar->geometryTw.width(), DropBar::kFullWidth);
        sandbox::doubleClick(bar->Label5);
        QCOMPARE(bar->minimiza->text(), QStringLiteral("0"));
        QCOMPARE(bar->geometryTw.height(), DropBar::kRolledHeight);
    }

    void maintenanceOpens() {
        DropBar* bar = shownBar();
        // Image3 opens the maintenance window.
        QTest::mouseClick(bar->Image3, Qt::LeftButton);
        UpdateGalleryWindow* form = Registry::instance().loaded<UpdateGalleryWindow>();
        QVERIFY(form && form->isVisible());
    }

    // A second Label7 click must reuse the quick-help window already loaded: the same object, the
    // same number of loaded windows, and it stays visible.
    void quickHelpIsOneWindow() {
        DropBar* bar = shownBar();
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        // QPointer turns null if the window is destroyed, so the later comparison cannot match a
        // deleted object.
        QPointer<QuickHelp> first = Registry::instance().loaded<QuickHelp>();
        QVERIFY(first && first->isVisible());
        const int loaded = Registry::instance().loadedCount();
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        QCOMPARE(Registry::instance().loaded<QuickHelp>(), first.data());
        QCOMPARE(Registry::instance().loadedCount(), loaded);
        QVERIFY(first->isVisible());
    }

    // Timer1's handler turns "1" into "0" and any other text, the empty one included, into "1".
    void folderBlinks_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("lit goes dark") << "1"
                                       << "0";
        QTest::newRow("dark lights") << "0"
                                     << "1";
        QTest::newRow("empty lights") << ""
                                      << "1";
        QTest::newRow("anything else lights") << "<"
                                              << "1";
    }
    void folderBlinks() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        DropBar* bar = win<DropBar>();
        bar->Label8->setText(before);
        bar->Timer1_Timer();
        QCOMPARE(bar->Label8->text(), after);
    }

    // Starting from "0", four ticks alternate strictly between lit and dark.
    void folderBlinkAlternates() {
        DropBar* bar = win<DropBar>();
        bar->Label8->setText(QStringLiteral("0"));
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            bar->Timer1_Timer();
            seen << bar->Label8->text();
        }
        QCOMPARE(seen, QStringList({"1", "0", "1", "0"}));
    }

    // Timer2's handler steps the caption right (8 leading blanks) to middle (5) to left (2) and
    // back to right, setting Label9 to 16 points at the middle and 13 at the right.
    void animationStep_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("diskSize");  // Label9's point size after the step
        // 11 stands for a size the step did not touch.
        QTest::newRow("right to middle") << "        XXX"
                                         << "     XXX   " << 16;
        QTest::newRow("middle to left") << "     XXX   "
                                        << "  XXX      " << 11;
        QTest::newRow("left to right") << "  XXX      "
                                       << "        XXX" << 13;
        QTest::newRow("other caption kept") << "XXX"
                                            << "XXX" << 11;
        QTest::newRow("empty kept") << ""
                                    << "" << 11;
        // With one blank fewer the caption matches no step and is left as it is, as are captions
        // of other lengths and the empty one.
        QTest::newRow("one blank short kept") << "       XXX"
                                              << "       XXX" << 11;
    }
    void animationStep() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, diskSize);
        DropBar* bar = win<DropBar>();
        // The main window's Label3 supplies the address that each step copies into Text1,
        // apostrophe included.
        win<MainWindow>()->Label3->setText(QStringLiteral("http://www.example.org/gallery/it's.html"));
        QFont f = bar->Label9->font();
        f.setPointSize(11);
        bar->Label9->setFont(f);
        bar->Label10->setText(before);
        bar->Label11->show();
        bar->Label12->show();

        bar->Timer2_Timer();
        QCOMPARE(bar->Label10->text(), after);
        QCOMPARE(bar->Label9->font().pointSize(), diskSize);
        // Every step hides Label11 and Label12, whatever the caption, and sets Label9's text.
        QVERIFY(bar->Label11->isHidden());
        QVERIFY(bar->Label12->isHidden());
        QCOMPARE(bar->Text1->text(), QStringLiteral("http://www.example.org/gallery/it's.html"));
        QCOMPARE(bar->Label9->text(), QStringLiteral("<"));
    }

    // The copy into Text1 happens even when the main window's address is empty, clearing the old
    // one.
    void animationCopiesAnEmptyAddressToo() {
        DropBar* bar = win<DropBar>();
        bar->Text1->setText(QStringLiteral("http://old.example.org/"));
        win<MainWindow>()->Label3->setText(QString());
        bar->Timer2_Timer();
        QCOMPARE(bar->Text1->text(), QString());
    }

    // Four windows are loaded before exit: the bar, the main window, a shown new-download window
    // and quick help opened through Label7_Click.
    void exitUnloadsEveryWindow() {
        DropBar* bar = shownBar();
        win<MainWindow>();
        win<NewGalleryWindow>()->show();
        bar->Label7_Click();
        QVERIFY(Registry::instance().loadedCount() >= 4);
        QSignalSpy ended(&Registry::instance(), &Registry::lastWindowUnloaded);

        QTest::mouseClick(bar->Label6, Qt::LeftButton);
        // One click on Label6 unloads every window and reports lastWindowUnloaded exactly once.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(Registry::instance().loadedCount(), 0);
        QVERIFY(!Registry::instance().isLoaded<DropBar>());
        QVERIFY(!Registry::instance().isLoaded<MainWindow>());
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QVERIFY(!Registry::instance().isLoaded<QuickHelp>());
        // The bar's timers are stopped with it: no late tick loads a window again.
        QVERIFY(!bar->Timer1->isActive());
        QVERIFY(!bar->Timer2->isActive());
        // Flushing deferred deletes runs any pending deleteLater calls; the count must still be
        // zero after it, so none of them reloads a window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Registry::instance().loadedCount(), 0);
    }

    // Exit must work with only the bar loaded and must not load the main window on the way.
    void exitWithoutTheMainWindowLoaded() {
        DropBar* bar = shownBar();
        QSignalSpy ended(&Registry::instance(), &Registry::lastWindowUnloaded);
        QTest::mouseClick(bar->Label6, Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!Registry::instance().isLoaded<MainWindow>());  // not loaded just to cancel
    }

    void exitCancelsTheRunningRequest() {
        // A server that takes the request and never answers.
        QTcpServer server;
        // Listening on a free local port gives a server that accepts the connection but never
        // replies, so the request stays running.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // QPointer lets the check after exit pass whether the server socket is still connected,
        // closed, or already deleted.
        QPointer<QTcpSocket> peer;
        connect(&server, &QTcpServer::newConnection, this,
                [&] { peer = server.nextPendingConnection(); });

        DropBar* bar = shownBar();
        MainWindow* main = win<MainWindow>();
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/slow.html").arg(server.serverPort());
        QVERIFY_THROWS_NO_EXCEPTION(main->scheduler->pages()->Execute(url, QStringLiteral("GET ") + url));
        // QTRY_VERIFY waits until the server has accepted the connection, so the request is really
        // in flight before exit.
        QTRY_VERIFY(peer);
        QVERIFY(main->scheduler->pages()->StillExecuting());
        QSignalSpy states(main->scheduler->pages(), &platform::Inet::StateChanged);

        QTest::mouseClick(bar->Label6, Qt::LeftButton);
        // Exit stops the request within the click itself, before any event loop turn.
        QVERIFY(!main->scheduler->pages()->StillExecuting());
        // The server sees the connection closed, and no completion is reported.
        QTRY_VERIFY(!peer || peer->state() == QAbstractSocket::UnconnectedState);
        QVERIFY(!states.contains(QVariantList{12}));
        QCOMPARE(Registry::instance().loadedCount(), 0);
    }
};

// Expands to the main function that runs this test class.
KAVO_TEST_MAIN(TestDropBar)
#include "tst_dropbar.moc"
