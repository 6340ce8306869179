/*
 * Tests Dialog5, the quick help window, through the Registry. It checks the fixed texts and the
 * top-to-bottom layout, and that the bar's Label7 and the main window's Image6 reuse one open
 * instance and bring it to the front. It also checks that closing the window unloads it, so the
 * next request builds a new one. win<T>() returns the loaded window of a type, loading it when
 * none is loaded. cleanup destroys every loaded window, so each test starts from an empty
 * Registry.
 */
#include <QtTest>

#include "windows/registry.h"
#include "dropbar/dialog4.h"
#include "entry/form2.h"
#include "notices/dialog5.h"
#include "scheduler/form1.h"
#include "support/sandbox.h"

class TestDialog5 : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::instance().destroyAll(); }

    void showsItsTexts() {
        Dialog5* help = win<Dialog5>();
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
        // Image1 is a label holding a picture and takes part in the layout checks below like the
        // text labels.
        QVERIFY(!help->Image1->pixmap().isNull());
        // A dialog with a title bar of its own; every text wholly inside it,
        // one under the other.
        QVERIFY(!help->windowFlags().testFlag(Qt::FramelessWindowHint));
        // bottom holds the lower edge of the previous label, and each label must start at or below
        // it. Starting at 0 lets the first label begin anywhere from the top.
        int bottom = 0;
        for (QLabel* l :
             {help->Label1, help->Label2, help->Image1, help->Label3, help->Label4, help->Label5}) {
            QVERIFY(help->rect().contains(l->geometry()));
            QVERIFY(l->geometry().top() >= bottom);
            // The label must be at least as tall as its wrapped text needs at its present width,
            // so no line is cut off.
            QVERIFY(l->height() >= l->heightForWidth(l->width()));
            bottom = l->geometry().bottom();
        }
    }

    void oneInstanceFromTheBar() {
        Dialog4* bar = win<Dialog4>();
        bar->show();
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        // A QPointer becomes null if the help is deleted, so the comparison below also fails if
        // the second click replaced the window.
        QPointer<Dialog5> first = Registry::instance().loaded<Dialog5>();
        QVERIFY(first && first->isVisible());
        QTest::mouseClick(bar->Label7, Qt::LeftButton);
        QCOMPARE(Registry::instance().loaded<Dialog5>(), first.data());
        // A duplicate help window would raise this count to 3.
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
        Form1* main = win<Form1>();
        main->show();
        Dialog4* bar = win<Dialog4>();
        bar->show();
        Dialog5* help = win<Dialog5>();
        help->show();
        help->activateWindow();
        // Waiting until each window is really active fixes the starting order: the help was active
        // first, then Form2 took the focus above it.
        QVERIFY(QTest::qWaitForWindowActive(help));
        Form2* other = win<Form2>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));

        if (fromTheBar)
            QTest::mouseClick(bar->Label7, Qt::LeftButton);
        else
            QTest::mouseClick(main->Image6, Qt::LeftButton);
        // The click must reuse the help that is already open rather than load another.
        QCOMPARE(Registry::instance().loaded<Dialog5>(), help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QCOMPARE(QApplication::activeWindow(), help);
    }

    void closeBoxUnloadsAndTheNextRequestOpensAFreshOne() {
        Dialog5* first = win<Dialog5>();
        first->show();
        first->close();  // the close box
        // Closing takes the help out of the Registry at once, before the object itself is deleted.
        QVERIFY(!Registry::instance().isLoaded<Dialog5>());
        QVERIFY(!first->isVisible());
        // Flushes the queued deletion so the old object is gone before the bar asks for help
        // again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialog4* bar = win<Dialog4>();
        // Calls the click handler directly; the bar is not shown, yet the help still opens.
        bar->Label7_Click();
        QVERIFY(Registry::instance().isLoaded<Dialog5>());
        QVERIFY(win<Dialog5>()->isVisible());
    }
};

KAVO_TEST_MAIN(TestDialog5)
#include "tst_dialog5.moc"
