/*
 * Drives Dialog2 through ShowMessage and the window Registry. A message loads and shows the single
 * Dialog2, a later message reuses it with new text, and clicking Image1 unloads it. cleanup
 * destroys every loaded window, so each test starts with none loaded.
 */
#include <QtTest>

#include "windows/registry.h"
#include "notices/dialog2.h"
#include "support/sandbox.h"

class TestDialog2 : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::instance().destroyAll(); }

    void showsTheText() {
        ShowMessage(QStringLiteral("KV bar will be minimized next time you run the App"));
        Dialog2* d = Registry::instance().loaded<Dialog2>();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->Label1->text(), QStringLiteral("KV bar will be minimized next time you run the App"));
    }

    void secondMessageReplacesTheFirstAndOneOkCloses() {
        ShowMessage(QStringLiteral("first"));
        Dialog2* d = win<Dialog2>();
        ShowMessage(QStringLiteral("second"));
        // A second message must not open a second window; the instance already loaded is reused.
        QCOMPARE(win<Dialog2>(), d);
        QCOMPARE(d->Label1->text(), QStringLiteral("second"));
        d->Image1->click();
        QVERIFY(!Registry::instance().isLoaded<Dialog2>());
    }

    void lineBreaksGiveSeparateLines() {
        const QString text = QStringLiteral("Download saved.\r\n\r\nAre you going to enter more downloads?");
        ShowMessage(text);
        Dialog2* d = win<Dialog2>();
        QCOMPARE(d->Label1->text(), text);
        // Word wrap must be on, or the line breaks in the text would not add height below.
        QVERIFY(d->Label1->wordWrap());
        // Two lines of text take more height than one.
        const QFontMetrics fm(d->Label1->font());
        QVERIFY(d->Label1->heightForWidth(d->Label1->width()) >= 2 * fm.height());
    }

    void okThenNextMessageStartsClean() {
        ShowMessage(QStringLiteral("old"));
        win<Dialog2>()->Image1->click();
        // Flushes the deletion queued when OK closed the window, so win<Dialog2>() below must load
        // a new instance rather than return the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialog2* fresh = win<Dialog2>();
        QCOMPARE(fresh->Label1->text(), QString());
        // Loading alone leaves the window hidden with empty text; only ShowMessage fills and shows
        // it.
        QVERIFY(!fresh->isVisible());
        ShowMessage(QStringLiteral("new"));
        QCOMPARE(fresh->Label1->text(), QStringLiteral("new"));
    }
};

KAVO_TEST_MAIN(TestDialog2)
#include "tst_dialog2.moc"
