/*
 * Checks Registry's window lifecycle. Windows are created hidden on first access through win<T>(),
 * and the same window comes back on later access. An unloaded window is deleted later, and the
 * next access gives a fresh one. lastWindowUnloaded is emitted only when no window is left. A
 * title-bar close goes through the registry.
 */
#include <QSignalSpy>
#include <QtTest>

#include "windows/registry.h"
#include "notices/messagewindow.h"
#include "notices/quickhelp.h"
#include "support/sandbox.h"

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    // Destroying every window after each test lets the next test start with an empty registry.
    void cleanup() { Registry::instance().destroyAll(); }

    void firstAccessLoadsWithoutShowing() {
        Registry& registry = Registry::instance();
        QVERIFY(!registry.isLoaded<QuickHelp>());
        QuickHelp* help = win<QuickHelp>();
        QVERIFY(registry.isLoaded<QuickHelp>());
        QVERIFY(!help->isVisible());
        QCOMPARE(win<QuickHelp>(), help);  // one instance
    }

    void unloadIsDeferredAndNextAccessIsFresh() {
        Registry& registry = Registry::instance();
        QPointer<QuickHelp> first = win<QuickHelp>();
        first->Label2->setText(QStringLiteral("left over"));
        registry.unload(first);
        QVERIFY(!registry.isLoaded<QuickHelp>());
        // Unloading hides the window and forgets it, but it is deleted only later.
        QVERIFY(first);  // still alive until the event loop runs
        QVERIFY(first->isHidden());
        // Delivering the pending deferred deletions deletes the window, which sets the QPointer to
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QuickHelp* second = win<QuickHelp>();
        // The new window does not keep the text set on the old one, so it is a different object.
        QVERIFY(second->Label2->text() != QStringLiteral("left over"));
    }

    void programEndsOnlyWhenNoWindowIsLeft() {
        Registry& registry = Registry::instance();
        QSignalSpy ended(&registry, &Registry::lastWindowUnloaded);
        win<QuickHelp>();
        win<MessageWindow>()->show();
        registry.unload<QuickHelp>();
        QCOMPARE(ended.count(), 0);
        // One window stays loaded, so the signal is still not emitted.
        registry.unloadAllExcept(win<MessageWindow>());
        QCOMPARE(ended.count(), 0);
        QVERIFY(registry.isLoaded<MessageWindow>());
        // Pressing OK on the last loaded window unloads it, which emits the signal exactly once
        // and leaves the registry empty.
        win<MessageWindow>()->Image1->click();  // OK on the last window
        QCOMPARE(ended.count(), 1);
        QCOMPARE(registry.loadedCount(), 0);
    }

    void titleBarCloseUnloads() {
        QuickHelp* help = win<QuickHelp>();
        help->show();
        // A false result means the close event was ignored, and the registry unloaded the window
        // itself.
        QVERIFY(help->close() == false);  // the registry decides, Qt does not delete
        QVERIFY(!Registry::instance().isLoaded<QuickHelp>());
    }
};

KAVO_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
