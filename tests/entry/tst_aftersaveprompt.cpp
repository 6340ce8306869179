#include <QtTest>

#include "dropbar/dropbar.h"
#include "entry/aftersaveprompt.h"
#include "newgallery.h"

using namespace newgallery;

// The prompt after a save in "New gallery" and what each answer leaves.
class TestAfterSavePrompt : public QObject {
    Q_OBJECT

    // A save that brings the prompt up, leaving the window full of input.
    static AfterSavePrompt* savedOnce(NewGalleryWindow* f) {
        f->Text1->setText("http://h.com/g/p.htm");
        f->Text2->setText("C:\\gal\\p.htm");
        f->Check2->setChecked(true);
        f->Check6->setChecked(true);
        f->Check8->setChecked(true);
        choose(f, "08:00");
        f->aceptar->click();
        AfterSavePrompt* prompt = Registry::instance().loaded<AfterSavePrompt>();
        if (prompt) {
            // The user goes on choosing before answering.
            choose(f, "14:00");
            f->selectors->Fill();  // and presses the add button once more
        }
        return prompt;
    }

private slots:
    void initTestCase() { emptySchedule(); }
    void init() { freshStart(); }
    void cleanup() { Registry::instance().destroyAll(); }

    void shownWithTheSaveText() {
        AfterSavePrompt* prompt = savedOnce(openNewGallery());
        QVERIFY(prompt);
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->Label1->text(), kSaved);
        QCOMPARE(prompt->Image2->word(), QString("OK"));
        QCOMPARE(prompt->Image3->word(), QString("Cancel"));
    }

    void yesReadiesTheWindowForTheNextDownload() {
        NewGalleryWindow* f = openNewGallery();
        AfterSavePrompt* prompt = savedOnce(f);
        QVERIFY(prompt);
        QCOMPARE(f->List1->count(), 47);  // one chosen, two fills
        prompt->Image2->click();

        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QCOMPARE(Registry::instance().loaded<NewGalleryWindow>(), f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->Text1->text(), QString("http://"));
        QCOMPARE(f->Text2->text(), QString());
        QCOMPARE(daysShown(f), QString("0000000"));
        QVERIFY(!f->Check8->isChecked());
        QCOMPARE(f->List2->count(), 0);
        QCOMPARE(texts(f->List1), SelectorSet::hourLabels());
        QCOMPARE(rows().size(), 1);

        // The next download goes in as the first did.
        f->Text1->setText("http://h.com/next/");
        f->Check7->setChecked(true);
        choose(f, "20:00");
        f->aceptar->click();
        QCOMPARE(rows().size(), 2);
        QCOMPARE(rows().at(1).at(1), QString("c:\\KAVODownloads\\h.com\\next\\principal.htm"));
        QVERIFY(Registry::instance().isLoaded<AfterSavePrompt>());
    }

    void noClosesTheWindowAndItself() {
        win<DropBar>()->datosole->setText("0");
        NewGalleryWindow* f = openNewGallery();
        QPointer<AfterSavePrompt> prompt = savedOnce(f);
        QVERIFY(prompt);
        prompt->Image3->click();
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QVERIFY(!f->isVisible());
        QCOMPARE(win<DropBar>()->datosole->text(), QString("0"));
        QCOMPARE(rows().size(), 1);
        // Next time the window opens as new.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NewGalleryWindow* again = openNewGallery();
        QCOMPARE(again->Text1->text(), QString("http://"));
        QCOMPARE(again->Text2->text(), QString());
        QCOMPARE(texts(again->List1), SelectorSet::hourLabels());
    }

    // Closed through its title bar, the prompt leaves the window as it was.
    void titleBarCloseLeavesTheWindowAlone() {
        NewGalleryWindow* f = openNewGallery();
        AfterSavePrompt* prompt = savedOnce(f);
        QVERIFY(prompt);
        const QString address = f->Text1->text();
        const QString target = f->Text2->text();
        const QStringList available = texts(f->List1);
        const QStringList chosen = texts(f->List2);
        prompt->close();
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QCOMPARE(Registry::instance().loaded<NewGalleryWindow>(), f);
        QCOMPARE(f->Text1->text(), address);
        QCOMPARE(f->Text2->text(), target);
        QCOMPARE(daysShown(f), QString("0100010"));
        QVERIFY(f->Check8->isChecked());
        QCOMPARE(texts(f->List1), available);
        QCOMPARE(texts(f->List2), chosen);
        QCOMPARE(chosen, QStringList{"14:00"});
    }

    // The window was cancelled while the prompt stayed up: yes has nothing to
    // reset and opens nothing.
    void yesAfterTheWindowWasClosed() {
        NewGalleryWindow* f = openNewGallery();
        AfterSavePrompt* prompt = savedOnce(f);
        QVERIFY(prompt);
        f->cancelar->click();
        prompt->Image2->click();
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QCOMPARE(rows().size(), 1);
    }
};

KAVO_TEST_MAIN(TestAfterSavePrompt)
#include "tst_aftersaveprompt.moc"
