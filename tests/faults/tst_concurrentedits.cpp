#include <QtTest>

#include "windows/registry.h"
#include "entry/aftersaveprompt.h"
#include "maintenance/afterchangeprompt.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "faults/kavoprocess.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"
#include "platform/clock.h"
#include "mainwindow/mainwindow.h"
#include "support/httpserver.h"

// The user enters 500 downloads in "New gallery" and changes or deletes 100
// in "Update gallery data" while the scheduler's rounds fetch rows from the
// same database, all on the one thread as in the program: no save fails, no
// row is lost or doubled, and the scheduler never ends the program.

namespace {

constexpr int kSaves = 500;
constexpr int kEdits = 100;  // every other one a delete

struct Expected {
    QString target;
    QString hours;
};

QString hourCode(int h) { return QStringLiteral("%1").arg(h % 24, 2, 10, QLatin1Char('0')); }

void selectHour(QListWidget* list, int h) {
    const QList<QListWidgetItem*> items = list->findItems(hourCode(h) + ":00", Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable("no label for hour " + hourCode(h)));
    items.first()->setSelected(true);
}

// A message in the message window means that something failed.
void noMessage(const char* after) {
    if (MessageWindow* d2 = Registry::instance().loaded<MessageWindow>())
        QFAIL(qPrintable(QString("after %1: %2").arg(after, d2->Label1->text())));
}

}  // namespace

class TestConcurrentEdits : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        Registry::instance().destroyAll();
        platform::Clock::clearFixed();
    }

    void savesChangesAndDeletesWhileRoundsRun() {
        HttpServer server;
        for (int i = 0; i < kSaves; ++i)
            server.serve(
                QStringLiteral("/r%1.htm").arg(i),
                QStringLiteral("<html>row %1 <img src=\"r%1.jpg\"></html>\r\n").arg(i).toUtf8());
        for (int i = 0; i < kSaves; ++i)
            server.serve(QStringLiteral("/r%1.jpg").arg(i), "\xff\xd8 picture", "image/jpeg");
        auto address = [&](int i) { return server.url(QStringLiteral("/r%1.htm").arg(i)); };

        sandbox::freshWorkDir();
        sandbox::clearSettings();
        faults::logOn();
        bool programEnded = false;
        connect(&Registry::instance(), &Registry::lastWindowUnloaded, this,
                [&] { programEnded = true; });

        int hour = 0;
        const QDate monday(2026, 3, 2);
        platform::Clock::setFixed(QDateTime(monday, QTime(hour, 30)));
        MainWindow* form1 = win<MainWindow>();
        form1->scheduler->tick();  // the first tick: nothing is due yet
        form1->add_Click();
        QMap<QString, Expected> expected;
        int rounds = 0, edits = 0;
        QSet<int> edited;
        int savesInRounds = 0, editsInRounds = 0;  // made while a round was running

        for (int i = 0; i < kSaves; ++i) {
            NewGalleryWindow* form2 = win<NewGalleryWindow>();
            form2->Text1->setText(address(i));
            const QString target = QStringLiteral("C:\\conc\\r%1.htm").arg(i);
            form2->Text2->setText(target);
            for (QCheckBox* day : form2->selectors->days()) day->setChecked(true);
            selectHour(form2->List1, i);
            if (form1->scheduler->roundRunning()) ++savesInRounds;
            form2->aceptar_Click();
            noMessage("a save");
            QVERIFY(Registry::instance().isLoaded<AfterSavePrompt>());
            QCOMPARE(win<AfterSavePrompt>()->Label1->text(),
                     "Download saved.\r\n\r\nAre you going to enter more downloads?");
            win<AfterSavePrompt>()->Image2_Click();  // more downloads
            expected[address(i)] = {target, hourCode(i)};

            // A new hour whenever the scheduler is idle: its round fetches the
            // rows of that hour while the saves go on.
            if (i % 10 == 0 && !form1->scheduler->roundRunning()) {
                hour = (hour + 1) % 24;
                platform::Clock::setFixed(QDateTime(monday, QTime(hour, 30)));
                form1->scheduler->tick();
                ++rounds;
                noMessage("a scheduler tick");
            }

            // From the 100th save on, every third is followed by a change or a delete.
            if (i >= 100 && i % 3 == 0 && edits < kEdits) {
                // An earlier row not edited yet, spread over the list.
                int row = (edits * 97 + 13) % i;
                while (edited.contains(row)) row = (row + 1) % i;
                edited.insert(row);
                const QString origen = address(row);
                if (form1->scheduler->roundRunning()) ++editsInRounds;
                form1->Image5_Click();  // the maintenance window lists what is stored now
                UpdateGalleryWindow* form3 = win<UpdateGalleryWindow>();
                const QList<QListWidgetItem*> found =
                    form3->List3->findItems(origen, Qt::MatchExactly);
                QCOMPARE(found.size(), 1);
                form3->List3->setCurrentItem(found.first());
                form3->List3_Click();
                noMessage("a pick");
                QCOMPARE(form3->Text2->text(), expected[origen].target);
                if (edits % 2 == 0) {
                    const QString changed = QStringLiteral("C:\\conc\\r%1-changed.htm").arg(row);
                    form3->Text2->setText(changed);
                    selectHour(form3->List1, row + 12);
                    form3->Image34_Click();
                    noMessage("a change");
                    QCOMPARE(win<AfterChangePrompt>()->Label1->text(),
                             "Download changed.\r\n\r\nAre you going to change more downloads?");
                    const QString codes = row % 24 < 12 ? hourCode(row) + hourCode(row + 12)
                                                        : hourCode(row + 12) + hourCode(row);
                    expected[origen] = {changed, codes};
                } else {
                    form3->Image22_Click();
                    noMessage("a delete");
                    QCOMPARE(win<AfterChangePrompt>()->Label1->text(),
                             "Download deleted.\r\n\r\nAre you going to delete more downloads?");
                    expected.remove(origen);
                }
                win<AfterChangePrompt>()->Image3_Click();  // no more: the window closes
                ++edits;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);  // the round goes on
        }
        QTRY_VERIFY_WITH_TIMEOUT(form1->scheduler->isTicking(), 120000);  // the last round ended
        noMessage("the last round");
        QCOMPARE(edits, kEdits);
        QVERIFY(rounds > 10);
        QVERIFY(savesInRounds > kSaves / 4);  // the saves really came while rounds ran
        QVERIFY(editsInRounds > kEdits / 4);
        QVERIFY(!programEnded);
        QVERIFY(Registry::instance().isLoaded<MainWindow>());
        // The main window tells the same: every address of the last round fetched well.
        QCOMPARE(form1->List2->count(), form1->List1->count());
        for (int row = 0; row < form1->List2->count(); ++row)
            QCOMPARE(form1->List2->item(row)->text(), "OK");

        // Exactly the rows the user left, each once, as last written.
        QStringList want;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            want << it.key() + "|" + it.value().target + "|1111111|0|" + it.value().hours;
        QStringList stored = faults::storedRows(QDir::currentPath());
        std::sort(want.begin(), want.end());
        std::sort(stored.begin(), stored.end());
        QCOMPARE(stored.size(), kSaves - kEdits / 2);
        QCOMPARE(stored, want);

        // The rounds fetched rows all along, and every fetch ended well.
        QVERIFY(server.requests().size() > 100);
        const QList<faults::Outcome> outcomes = faults::logOutcomes(QDir::currentPath());
        QVERIFY(outcomes.size() > 50);
        for (const faults::Outcome& outcome : outcomes)
            QVERIFY2(outcome.result == "OK", qPrintable(outcome.result + " " + outcome.address));
    }
};

KAVO_TEST_MAIN(TestConcurrentEdits)
#include "tst_concurrentedits.moc"
