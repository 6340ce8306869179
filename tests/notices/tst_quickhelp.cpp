/*
 * Tests QuickHelp, the quick help window, through the Registry. It checks the fixed texts and
 * their vertical order, and that the DropBar's Label7 and MainWindow's Image6 both reuse one open
 * instance and raise it. It also checks that the close box unloads it, so the next request builds
 * a new one. win<T>() gives the loaded window of a type and loads one if none is loaded. cleanup
 * destroys all loaded windows, so every test begins with an empty Registry.
 */
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "entry/newgallerywindow.h"
#include "notices/quickhelp.h"
#include "mainwindow/mainwindow.h"
#include "support/sandbox.h"

class TestQuickHelp : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::instance().destroyAll(); }

    void showsItsTexts() {
        QuickHelp* help = win<QuickHelp>();
        QCOMPARE(help->windowTitle(), QStringLiteral("KV V 2.0 Quick help"));
        QCOMPARE(help->Label1->text(), QStringLiteral("KAVO GALLERY SCHEDULER V2.0 Quick help"));
        QCOMPARE(help->Label2->text(),
                 QStringLiteral("KV is an easy to use system, It has been thinked to be your "
                                "internet downloader scheduler."));
        QCOMPARE(help->Label3->text(),
                 QStringLiteral(
                     "To add a gallery is as easy as drag a gallery web address from the explorer "
                     "or any other web resource included in a web page (Links, image "
                     "properties...) to the KV's bar (placed in the upper right corner in your "
                     "screen) with the mouse and drop it on KV bar. A new download add dialog "
                     "will be opened so you can schedule it. You can also add a gallery, by "
                     "clicking the button \"Add\"."));
        QCOMPARE(help->Label4->text(), QStringLiteral("For a more detailed help, go to:"));
        QCOMPARE(help->Label5->text(), QStringLiteral("http://www.example.org/kavo"));
        // Image1 is a picture label; it is checked in the layout loop below along with the text
        // labels.
        QVERIFY(!help->Image1->pixmap().isNull());
        // A dialog with a title bar of its own; every text wholly inside it,
        // one under the other.
        QVERIFY(!help->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Each label must start no higher than the lower edge of the one before it, held in
        // bottom. The first label is compared against 0, so it may begin anywhere.
        int bottom = 0;
        for (QLabel* l :
             {help->Label1, help->Label2, help->Image1, help->Label3, help->Label4, help->Label5}) {
            QVERIFY(help->rect().contains(l->geometry()));
            QVERIFY(l->geometry().top() >= bottom);
            // The height must cover the wrapped text at the label's present width, so no line is
            // clipped.
            QVERIFY(l->height() >= l->heightForWidth(l->width()));
            bottom = l->geometry().bottom();
        }
    }

    void oneInstanceFromTheBar() {
        DropBar* bar = win<DropBar>();
        bar->show();
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        // The QPointer goes null if this help is deleted, so a second click that swapped in a new
        // window makes the comparison below fail.
        QPointer<QuickHelp> first = Registry::instance().loaded<QuickHelp>();
        QVERIFY(first && first->isVisible());
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        QCOMPARE(Registry::instance().loaded<QuickHelp>(), first.data());
        // If the second click opened another help, this count would be 3.
        QCOMPARE(Registry::instance().loadedCount(), 2);  // the bar and the help
    }

    // A help already open behind another window comes to the front, from the
    // main window's Help button as from the bar's help glyph.
    void helpComesToTheFront_data() {
        QTest::addColumn<bool>("fromTheBar");
        QTest::newRow("main window Help") << false;
        QTest::newRow("bar help") << true;
    }
    void helpComesToTheFront() {
        QFETCH(bool, fromTheBar);
        MainWindow* main = win<MainWindow>();
        main->show();
        DropBar* bar = win<DropBar>();
        bar->show();
        QuickHelp* help = win<QuickHelp>();
        help->show();
        help->activateWindow();
        // Waiting for activation makes the order certain: the help was active, then
        // NewGalleryWindow was activated over it.
        QVERIFY(QTest::qWaitForWindowActive(help));
        NewGalleryWindow* other = win<NewGalleryWindow>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));

        if (fromTheBar)
            QTest::mouseClick(bar->Label7, Qt::LeftButton);
        else
            QTest::mouseClick(main->Image6, Qt::LeftButton);
        // The help already open must be reused, not replaced by a second one.
        QCOMPARE(Registry::instance().loaded<QuickHelp>(), help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QCOMPARE(QApplication::activeWindow(), help);
    }

    void closeBoxUnloadsAndTheNextRequestOpensAFreshOne() {
        QuickHelp* first = win<QuickHelp>();
        first->show();
        first->close();  // the close box
        // The close box removes the help from the Registry immediately, although the object is
        // only deleted later.
        QVERIFY(!Registry::instance().isLoaded<QuickHelp>());
        QVERIFY(!first->isVisible());
        // Delivers the queued deletion so the old help is gone before the bar requests it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DropBar* bar = win<DropBar>();
        // Calls the click handler directly; the bar is never shown and the help still opens.
        bar->Label7_Click();
        QVERIFY(Registry::instance().isLoaded<QuickHelp>());
        QVERIFY(win<QuickHelp>()->isVisible());
    }
};

KAVO_TEST_MAIN(TestQuickHelp)
#include "tst_quickhelp.moc"
