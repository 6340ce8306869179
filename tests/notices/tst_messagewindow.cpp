/*
 * Drives MessageWindow through ShowMessage and the window Registry. One message loads and shows
 * the single window, and a later message reuses it with new text. A click on Image1 unloads it.
 * cleanup destroys all loaded windows after each test, so none carries over.
 */
#include <QtTest>

#include "windows/registry.h"
#include "notices/messagewindow.h"
#include "support/sandbox.h"

class TestMessageWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::instance().destroyAll(); }

    void showsTheText() {
        ShowMessage(QStringLiteral("KV bar will be minimized next time you run the App"));
        MessageWindow* d = Registry::instance().loaded<MessageWindow>();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->Label1->text(), QStringLiteral("KV bar will be minimized next time you run the App"));
    }

    void secondMessageReplacesTheFirstAndOneOkCloses() {
        ShowMessage(QStringLiteral("first"));
        MessageWindow* d = win<MessageWindow>();
        ShowMessage(QStringLiteral("second"));
        // The second message goes to the window already loaded; no second MessageWindow appears.
        QCOMPARE(win<MessageWindow>(), d);
        QCOMPARE(d->Label1->text(), QStringLiteral("second"));
        d->Image1->click();
        QVERIFY(!Registry::instance().isLoaded<MessageWindow>());
    }

    void lineBreaksGiveSeparateLines() {
        const QString text = QStringLiteral("Download saved.\r\n\r\nAre you going to enter more downloads?");
        ShowMessage(text);
        MessageWindow* d = win<MessageWindow>();
        QCOMPARE(d->Label1->text(), text);
        // With word wrap off, the CR LF breaks in the text would not produce the extra height
        // checked below.
        QVERIFY(d->Label1->wordWrap());
        // Two lines of text take more height than one.
        const QFontMetrics fm(d->Label1->font());
        QVERIFY(d->Label1->heightForWidth(d->Label1->width()) >= 2 * fm.height());
    }

    void okThenNextMessageStartsClean() {
        ShowMessage(QStringLiteral("old"));
        win<MessageWindow>()->Image1->click();
        // Delivers the deletion queued by OK, so the next win<MessageWindow>() loads a fresh
        // instance instead of returning the closed one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MessageWindow* fresh = win<MessageWindow>();
        QCOMPARE(fresh->Label1->text(), QString());
        // A freshly loaded window is hidden and has empty text until ShowMessage fills and shows
        // it.
        QVERIFY(!fresh->isVisible());
        ShowMessage(QStringLiteral("new"));
        QCOMPARE(fresh->Label1->text(), QStringLiteral("new"));
    }
};

KAVO_TEST_MAIN(TestMessageWindow)
#include "tst_messagewindow.moc"
