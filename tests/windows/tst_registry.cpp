#include <QSignalSpy>
#include <QtTest>

#include "windows/registry.h"
#include "notices/dialog2.h"
#include "notices/dialog5.h"
#include "support/sandbox.h"

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Registry::instance().destroyAll(); }

    void firstAccessLoadsWithoutShowing() {
        Registry& registry = Registry::instance();
        QVERIFY(!registry.isLoaded<Dialog5>());
        Dialog5* help = win<Dialog5>();
        QVERIFY(registry.isLoaded<Dialog5>());
        QVERIFY(!help->isVisible());
        QCOMPARE(win<Dialog5>(), help);  // one instance
    }

    void unloadIsDeferredAndNextAccessIsFresh() {
        Registry& registry = Registry::instance();
        QPointer<Dialog5> first = win<Dialog5>();
        first->Label2->setText(QStringLiteral("left over"));
        registry.unload(first);
        QVERIFY(!registry.isLoaded<Dialog5>());
        QVERIFY(first);  // still alive until the event loop runs
        QVERIFY(first->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        Dialog5* second = win<Dialog5>();
        QVERIFY(second->Label2->text() != QStringLiteral("left over"));
    }

    void programEndsOnlyWhenNoWindowIsLeft() {
        Registry& registry = Registry::instance();
        QSignalSpy ended(&registry, &Registry::lastWindowUnloaded);
        win<Dialog5>();
        win<Dialog2>()->show();
        registry.unload<Dialog5>();
        QCOMPARE(ended.count(), 0);
        registry.unloadAllExcept(win<Dialog2>());
        QCOMPARE(ended.count(), 0);
        QVERIFY(registry.isLoaded<Dialog2>());
        win<Dialog2>()->Image1->click();  // OK on the last window
        QCOMPARE(ended.count(), 1);
        QCOMPARE(registry.loadedCount(), 0);
    }

    void titleBarCloseUnloads() {
        Dialog5* help = win<Dialog5>();
        help->show();
        QVERIFY(help->close() == false);  // the registry decides, Qt does not delete
        QVERIFY(!Registry::instance().isLoaded<Dialog5>());
    }
};

KAVO_TEST_MAIN(TestRegistry)
#include "tst_registry.moc"
