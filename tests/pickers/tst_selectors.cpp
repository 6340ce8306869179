/*
 * Widget tests for SelectorSet, which moves hour labels between an available and a chosen
 * QListWidget and reads seven day check boxes. Panel builds the widgets a window hands the set.
 * Most hour tests call Fill first to offer the 24 labels, then select entries through the lists or
 * the ALL buttons and inspect both lists. Selecting an entry in either list moves it to its sorted
 * place in the other. ReadHours turns the chosen list into two-digit hours and returns every label
 * to the available list, and ReadDays gives one digit per box.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QtTest>
#include <memory>

#include "controls/imagebutton.h"
#include "pickers/selectors.h"
#include "support/sandbox.h"

namespace {

// Returns the labels of all rows from top to bottom, so order is part of every comparison made
// with it.
QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int row = 0; row < list->count(); ++row) result << list->item(row)->text();
    return result;
}

// Returns -1 when no row has the label; with duplicate labels the first match is returned.
int rowOf(const QListWidget* list, const QString& label) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == label) return row;
    return -1;
}

// Removes each taken label once from the full hour list, which gives the expected available list
// after choosing them, since available rows keep their order.
QStringList labelsExcept(const QStringList& taken) {
    QStringList result = SelectorSet::hourLabels();
    for (const QString& label : taken) result.removeOne(label);
    return result;
}

// A window carrying one selector set, as NewGalleryWindow and UpdateGalleryWindow do.
struct Panel {
    QWidget window;
    QListWidget* available = new QListWidget(&window);
    QListWidget* chosen = new QListWidget(&window);
    // Value-initialised to null pointers and filled in the constructor before the set is made.
    std::array<QCheckBox*, 7> days{};
    ImageButton* allHours = new ImageButton(QStringLiteral("ALL"), &window);
    ImageButton* allDays = new ImageButton(QStringLiteral("ALL"), &window);
    SelectorSet* set = nullptr;

    Panel() {
        for (QCheckBox*& box : days) box = new QCheckBox(&window);
        available->setGeometry(0, 0, 100, 400);
        chosen->setGeometry(110, 0, 100, 400);
        // The set is made only after every widget exists and is parented to the window, so it is
        // deleted along with the Panel.
        set = new SelectorSet(available, chosen, days, allHours, allDays, &window);
    }

    // Making a row current is one of the selection paths that moves an entry, so choose and
    // giveBack need no click or visible window.
    void choose(const QString& label) { available->setCurrentRow(rowOf(available, label)); }
    void giveBack(const QString& label) { chosen->setCurrentRow(rowOf(chosen, label)); }
    QString daysShown() const {
        QString value;
        // Monday first, one '1' or '0' per box, the same layout ReadDays returns.
        for (const QCheckBox* box : days) value += box->isChecked() ? '1' : '0';
        return value;
    }
};

// Lists the selection paths anySelectionMoves runs through, one per data row.
enum class Way { MouseClick, KeyboardArrow, SetCurrentRow, SetSelected };

}  // namespace

// Required before Way can be a QTest::addColumn column and be read back with QFETCH.
Q_DECLARE_METATYPE(Way)

class TestSelectors : public QObject {
    Q_OBJECT
private slots:
    void fillOffersTheDayInOrder() {
        Panel p;
        p.set->Fill();
        QCOMPARE(p.available->count(), 24);
        QCOMPARE(p.available->item(0)->text(), QString("00:00"));
        QCOMPARE(p.available->item(23)->text(), QString("23:00"));
        QCOMPARE(texts(p.available), SelectorSet::hourLabels());
        QVERIFY(p.chosen->count() == 0);
        QCOMPARE(p.daysShown(), QString("0000000"));
    }

    void choosingKeepsTheChosenListOrdered() {
        Panel p;
        p.set->Fill();
        // The labels are picked out of time order, yet the chosen list comes out sorted.
        for (const char* label : {"23:00", "08:00", "10:00"}) p.choose(label);
        QCOMPARE(texts(p.chosen), (QStringList{"08:00", "10:00", "23:00"}));
        QCOMPARE(texts(p.available), labelsExcept({"08:00", "10:00", "23:00"}));
        // ReadHours joins the two-digit hour of each chosen label in list order, so 08, 10 and 23
        // give "081023"; afterwards every label is back in the available list.
        QCOMPARE(p.set->ReadHours(), QString("081023"));
        QCOMPARE(p.chosen->count(), 0);
        QCOMPARE(texts(p.available), SelectorSet::hourLabels());
    }

    void givingBackLandsAtItsPlace() {
        Panel p;
        p.set->Fill();
        p.choose("12:00");
        p.choose("05:00");
        // With 05:00 and 12:00 gone, rows 10 and 11 are 11:00 and 13:00; giving 12:00 back must
        // put it between them, not at the end.
        QCOMPARE(texts(p.available).mid(10, 2), (QStringList{"11:00", "13:00"}));
        p.giveBack("12:00");
        QCOMPARE(texts(p.available), labelsExcept({"05:00"}));
        QCOMPARE(texts(p.chosen), QStringList{"05:00"});
    }

    // Every way an entry can become selected moves it, and the list that lost it
    // is left with nothing selected.
    void anySelectionMoves_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("fromChosen");
        QTest::newRow("mouse, choose") << Way::MouseClick << false;
        QTest::newRow("mouse, give back") << Way::MouseClick << true;
        QTest::newRow("keyboard, choose") << Way::KeyboardArrow << false;
        QTest::newRow("keyboard, give back") << Way::KeyboardArrow << true;
        QTest::newRow("current row, choose") << Way::SetCurrentRow << false;
        QTest::newRow("current row, give back") << Way::SetCurrentRow << true;
        QTest::newRow("item selected, choose") << Way::SetSelected << false;
        QTest::newRow("item selected, give back") << Way::SetSelected << true;
    }
    void anySelectionMoves() {
        QFETCH(Way, way);
        QFETCH(bool, fromChosen);
        Panel p;
        p.set->Fill();
        // Give-back rows start with every label chosen, so the source list has all 24 rows to pick
        // from.
        if (fromChosen) p.set->AllHours();
        QListWidget* from = fromChosen ? p.chosen : p.available;
        QListWidget* to = fromChosen ? p.available : p.chosen;
        // The window must be exposed before mouse and key events can reach the list viewports.
        p.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        const int toBefore = to->count();

        QString moved;
        switch (way) {
            case Way::MouseClick: {
                moved = from->item(2)->text();
                const QRect rect = from->visualItemRect(from->item(2));
                QTest::mouseClick(from->viewport(), Qt::LeftButton, {}, rect.center());
                break;
            }
            case Way::KeyboardArrow:
                // Focus puts the cursor on the first entry without selecting it;
                // the arrow then selects the second one.
                moved = from->item(1)->text();
                from->setFocus(Qt::TabFocusReason);
                QTest::keyClick(from, Qt::Key_Down);
                break;
            case Way::SetCurrentRow:
                moved = from->item(5)->text();
                from->setCurrentRow(5);
                break;
            case Way::SetSelected:
                moved = from->item(7)->text();
                from->item(7)->setSelected(true);
                break;
        }
        QCOMPARE(rowOf(from, moved), -1);
        QVERIFY(rowOf(to, moved) >= 0);
        QCOMPARE(to->count(), toBefore + 1);
        // The two lists together still hold all 24 labels, so the move neither lost nor copied
        // one.
        QCOMPARE(from->count(), 24 - to->count());
        QVERIFY(from->selectedItems().isEmpty());
        QVERIFY(to->selectedItems().isEmpty());
        // The receiving list must be in ascending order; zero-padded labels sort as text the same
        // way they sort by hour.
        const QStringList orderedTo = texts(to);
        QStringList sorted = orderedTo;
        sorted.sort();
        QCOMPARE(orderedTo, sorted);
    }

    // A second selection right after a move takes exactly one more entry.
    void selectionsInARowMoveOneEachTime() {
        Panel p;
        p.set->Fill();
        p.available->setCurrentRow(23);  // the last row, so the row is gone afterwards
        // Each setCurrentRow(0) after a move lands on the new first row, 00:00 and then 01:00, so
        // three calls move exactly three labels.
        p.available->setCurrentRow(0);
        p.available->setCurrentRow(0);
        QCOMPARE(texts(p.chosen), (QStringList{"00:00", "01:00", "23:00"}));
        QCOMPARE(p.available->count(), 21);
        QVERIFY(p.available->selectedItems().isEmpty());
    }

    void allHoursThenReadHours() {
        Panel p;
        p.set->Fill();
        p.allHours->click();
        QCOMPARE(texts(p.chosen), SelectorSet::hourLabels());
        QCOMPARE(p.available->count(), 0);
        const QString hours = p.set->ReadHours();
        // All 24 hours at two digits each make 48 characters.
        QCOMPARE(hours, QString("000102030405060708091011121314151617181920212223"));
        QCOMPARE(hours.size(), 48);
        QCOMPARE(p.chosen->count(), 0);
        QCOMPARE(texts(p.available), SelectorSet::hourLabels());
    }

    void allHoursWithSomeAlreadyChosen() {
        Panel p;
        p.set->Fill();
        p.choose("03:00");
        p.choose("17:00");
        p.allHours->click();
        QCOMPARE(texts(p.chosen), SelectorSet::hourLabels());
        QCOMPARE(p.available->count(), 0);
    }

    void readHoursOnAnEmptyChosenList() {
        Panel p;
        p.set->Fill();
        // An empty chosen list reads as an empty string and leaves the available list whole.
        QCOMPARE(p.set->ReadHours(), QString());
        QCOMPARE(texts(p.available), SelectorSet::hourLabels());
        QCOMPARE(p.chosen->count(), 0);
    }

    void secondFillGivesDuplicateLabels() {
        Panel p;
        p.set->Fill();
        p.choose("09:00");
        p.set->Fill();  // the add button pressed again while open
        // Fill adds a fresh 24 labels without clearing, so 23 left plus 24 gives 47, sorted with
        // duplicates side by side.
        QCOMPARE(p.available->count(), 47);
        QCOMPARE(texts(p.available).mid(16, 3), (QStringList{"08:00", "08:00", "09:00"}));
        p.choose("08:00");
        p.choose("08:00");
        QCOMPARE(texts(p.chosen), (QStringList{"08:00", "08:00", "09:00"}));
        // Duplicates are read like any other label, giving 08 twice.
        QCOMPARE(p.set->ReadHours(), QString("080809"));
        // After ReadHours the three chosen labels return, so 45 + 3 = 48.
        QCOMPARE(p.available->count(), 48);
    }

    void allDaysTicksWithoutToggling_data() {
        QTest::addColumn<QList<int>>("ticked");
        QTest::newRow("none ticked") << QList<int>{};
        QTest::newRow("some ticked") << QList<int>{0, 3, 6};
        QTest::newRow("all ticked") << QList<int>{0, 1, 2, 3, 4, 5, 6};
    }
    // The days' ALL button only ticks boxes: pressed twice it still leaves all seven ticked,
    // whatever was ticked before.
    void allDaysTicksWithoutToggling() {
        QFETCH(QList<int>, ticked);
        Panel p;
        for (int day : ticked) p.days[day]->setChecked(true);
        p.allDays->click();
        QCOMPARE(p.daysShown(), QString("1111111"));
        p.allDays->click();
        QCOMPARE(p.daysShown(), QString("1111111"));
        QCOMPARE(p.set->ReadDays(), QString("1111111"));
    }

    void readDays_data() {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("any");
        QTest::newRow("none") << QList<int>{} << "0000000" << false;
        QTest::newRow("Monday and Wednesday") << QList<int>{0, 2} << "1010000" << true;
        QTest::newRow("Sunday only") << QList<int>{6} << "0000001" << true;
        QTest::newRow("weekend") << QList<int>{5, 6} << "0000011" << true;
    }
    void readDays() {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, value);
        QFETCH(bool, any);
        Panel p;
        for (int day : ticked) p.days[day]->setChecked(true);
        QCOMPARE(p.set->ReadDays(), value);
        // anyDay is true as soon as at least one box is ticked.
        QCOMPARE(p.set->anyDay(), any);
        QCOMPARE(p.daysShown(), value);  // reading changes nothing
    }

    void resetOffersEverythingAgain() {
        Panel p;
        p.set->Fill();
        p.set->Fill();
        p.choose("04:00");
        p.allDays->click();
        // Reset brings back a single set of 24 labels even after two Fills, empties the chosen
        // list and unticks every day.
        p.set->Reset();
        QCOMPARE(texts(p.available), SelectorSet::hourLabels());
        QCOMPARE(p.chosen->count(), 0);
        QCOMPARE(p.daysShown(), QString("0000000"));
    }
};

KAVO_TEST_MAIN(TestSelectors)
#include "tst_selectors.moc"
