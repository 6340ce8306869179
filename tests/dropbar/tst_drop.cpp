/*
 * Drives the drop bar's drag and drop with synthetic enter, move and drop events and checks what
 * follows. A drop on each listed target opens the new-gallery window with the address in Text1 and
 * the hour labels in List1, turns datosole to "1" and writes nothing to the working folder or the
 * settings. Drops over other controls are refused, and the drop is taken as a copy or a link but a
 * move alone is refused. Saving the opened window stores exactly one schedule row. init gives each
 * test a fresh working folder and empty settings, and cleanup destroys every window, so each test
 * starts from newly loaded ones.
 */
#include <QDir>
#include <QMimeData>
#include <QtTest>
#include <functional>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "entry/aftersaveprompt.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "notices/messagewindow.h"
#include "platform/database.h"
#include "schedule/schedule.h"
#include "mainwindow/mainwindow.h"
#include "support/sandbox.h"
#include "support/schedulerows.h"

namespace {

// The instruction expected in the message window when the drop carries no usable text.
const QString kHelp = QStringLiteral(
    "To schedule an image, make click with the right button, have a look to its properties, once "
    "you select with the mouse the address, drag and drop it on KAVO");
// The address dropped in most tests.
const QString kAddress = QStringLiteral("http://www.example.org/galleries/summer/index.html");

// A spot of the bar's background with no control on top: the title row
// between the version text and the help label.
const QPoint kBackground(300, 8);

using MimeMaker = std::function<QMimeData*()>;

// The list's texts in row order, for comparing whole lists.
QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// What a drag proposed and what the target took: the action the source then
// carries out (IgnoreAction when the target refused).
struct DropOutcome {
    // Chosen by Qt from the offered actions and the keys held.
    Qt::DropAction proposed = Qt::IgnoreAction;
    // The action of the accepted move event; it stays IgnoreAction when the enter or the move was
    // refused.
    Qt::DropAction duringDrag = Qt::IgnoreAction;
    // The action of the accepted drop, the one the source would then carry out.
    Qt::DropAction taken = Qt::IgnoreAction;
};

// What Qt does with a drag: an enter, and the drop only when the enter was
// accepted. The source offers the actions; the keys held choose the one it
// proposes (Shift a move, Ctrl a copy).
DropOutcome dragAndDrop(QWidget* receiver, const QMimeData* data, QPoint at,
                        Qt::DropActions actions, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    DropOutcome outcome;
    // proposed is read before the event is sent, so it holds Qt's choice and not anything the
    // receiver changed.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, keys);
    outcome.proposed = enter.proposedAction();
    // Each event is reset to refused before sending, so only an accept by the receiver counts.
    enter.setAccepted(false);
    QApplication::sendEvent(receiver, &enter);
    // As in Qt, a refused enter ends the drag with no move and no drop.
    if (!enter.isAccepted()) return outcome;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, keys);
    move.setAccepted(false);
    QApplication::sendEvent(receiver, &move);
    if (!move.isAccepted()) return outcome;
    outcome.duringDrag = move.dropAction();
    QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, keys);
    drop.setAccepted(false);
    QApplication::sendEvent(receiver, &drop);
    if (drop.isAccepted()) outcome.taken = drop.dropAction();
    return outcome;
}

// A browser's drag: copy or link offered. Returns whether the enter was accepted.
bool dragAndDrop(QWidget* receiver, const QMimeData* data, QPoint at) {
    // True only when the move was accepted with an action other than IgnoreAction.
    return dragAndDrop(receiver, data, at, Qt::CopyAction | Qt::LinkAction).duringDrag !=
           Qt::IgnoreAction;
}

// Drops at the receiver's center.
bool dragAndDrop(QWidget* receiver, const QMimeData* data) {
    return dragAndDrop(receiver, data, receiver->rect().center());
}

QMimeData* textData(const QString& text) {
    // The caller owns the returned data; the tests hold it in a unique_ptr.
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

QWidget* control(DropBar* bar, const QString& name) {
    // The name "DropBar" stands for the bar itself; any other name is looked up among the bar's
    // direct children by object name, giving null when none matches.
    if (name == QLatin1String("DropBar")) return bar;
    return bar->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

}  // namespace

class TestDrop : public QObject {
    Q_OBJECT
private:
    // The fresh working folder of the current test, read by storedState.
    QString work_;

    DropBar* shownBar() {
        DropBar* bar = win<DropBar>();
        bar->show();
        // Starting from "0" lets a test see a drop set it to "1" and a save set it back.
        bar->datosole->setText(QStringLiteral("0"));
        return bar;
    }

    // What a later run would find: the working folder's files with their
    // bytes, and the settings file.
    QStringList storedState() const {
        // Lists the files sorted by name, each with its bytes in hex, then adds the settings text,
        // so any write between two calls changes the result.
        QStringList state;
        for (const QFileInfo& f :
             QDir(work_).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            QFile file(f.filePath());
            state << f.fileName() + QLatin1Char(' ') +
                         (file.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(file.readAll().toHex())
                              : QStringLiteral("unreadable"));
        }
        QFile settings(sandbox::settingsFile());
        state << (settings.open(QIODevice::ReadOnly) ? QString::fromUtf8(settings.readAll())
                                                     : QStringLiteral("no settings"));
        return state;
    }

private slots:
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
    }
    void cleanup() { Registry::instance().destroyAll(); }

    void dropOnEachTarget_data() {
        QTest::addColumn<QString>("target");
        for (const char* name : {"DropBar", "Image1", "Image2", "Image3", "Image4", "Image5",
                                 "Image6", "Label1", "Label2", "Label3", "Label13"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dropOnEachTarget() {
        QFETCH(QString, target);
        DropBar* bar = shownBar();
        if (target == QLatin1String("Image4")) bar->Image1_Click();  // shown with the main window
        const QStringList before = storedState();
        QWidget* receiver = control(bar, target);
        QVERIFY(receiver);
        QVERIFY(receiver->isVisible());
        // The bar is hit at kBackground, which the next check shows has no child over it, so the
        // bar itself receives the events.
        const QPoint at = receiver == bar ? kBackground : receiver->rect().center();
        QCOMPARE(bar->childAt(kBackground), nullptr);

        std::unique_ptr<QMimeData> data(textData(kAddress));
        QVERIFY(dragAndDrop(receiver, data.get(), at));

        // A drop on any listed target opens the same window in the same way.
        QCOMPARE(bar->datosole->text(), QStringLiteral("1"));
        NewGalleryWindow* form = Registry::instance().loaded<NewGalleryWindow>();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->Text1->text(), kAddress);
        // The hour list holds exactly the hour labels, filled once.
        QCOMPARE(items(form->List1), SelectorSet::hourLabels());
        QVERIFY(!Registry::instance().isLoaded<MessageWindow>());
        QCOMPARE(storedState(), before);  // a drop stores nothing
    }

    // Qt hands a drag over a control that takes no drops to the bar behind
    // it; the bar refuses it there, and nothing opens.
    void noOtherControlTakesDrops_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"Label5", "Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Text1"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void noOtherControlTakesDrops() {
        QFETCH(QString, name);
        DropBar* bar = shownBar();
        bar->geometryTw.setHeight(DropBar::kTransferHeight);  // the address row in sight
        QWidget* other = control(bar, name);
        QVERIFY(other);
        QVERIFY(other->isVisible());
        QVERIFY(!other->acceptDrops());
        // geometry is in the bar's coordinates, the same ones the point is sent in, and childAt
        // confirms the control lies under that point.
        const QPoint at = other->geometry().center();
        QCOMPARE(bar->childAt(at), other);

        std::unique_ptr<QMimeData> data(textData(kAddress));
        // Sent to the bar at that control's spot, the drag is refused, so no window opens and
        // datosole stays "0".
        QVERIFY(!dragAndDrop(bar, data.get(), at));
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QCOMPARE(bar->datosole->text(), QStringLiteral("0"));
    }

    void dropWhileTheWindowIsOpen() {
        DropBar* bar = shownBar();
        // Opens the window first, so its checks, chosen hours and address can be shown to survive
        // the drop.
        bar->Image2_Click();
        NewGalleryWindow* form = win<NewGalleryWindow>();
        form->Check1->setChecked(true);
        form->Check5->setChecked(true);
        form->Check8->setChecked(true);
        form->List2->addItem(QStringLiteral("08:00"));

        std::unique_ptr<QMimeData> data(textData(kAddress));
        QVERIFY(dragAndDrop(bar->Label3, data.get()));
        // The drop reuses the open window instead of making a new one.
        QCOMPARE(win<NewGalleryWindow>(), form);
        QCOMPARE(form->Text1->text(), kAddress);
        QVERIFY(form->Check1->isChecked());
        QVERIFY(form->Check5->isChecked());
        QVERIFY(form->Check8->isChecked());
        QCOMPARE(items(form->List2), QStringList{QStringLiteral("08:00")});
        // The drop fills the hour list again on top of what is there: every label appears twice,
        // 48 rows in all.
        QCOMPARE(form->List1->count(), 48);
        for (const QString& label : SelectorSet::hourLabels())
            QCOMPARE(items(form->List1).count(label), 2);
        QCOMPARE(bar->datosole->text(), QStringLiteral("1"));
    }

    void dropOfAnAddressReplacesTheOneTyped() {
        DropBar* bar = shownBar();
        bar->Image2_Click();
        // A typed address is replaced by the dropped one.
        win<NewGalleryWindow>()->Text1->setText(QStringLiteral("http://typed.example.org/"));
        std::unique_ptr<QMimeData> data(textData(kAddress));
        QVERIFY(dragAndDrop(bar, data.get(), kBackground));
        QCOMPARE(win<NewGalleryWindow>()->Text1->text(), kAddress);
    }

    // Data with no text and no address: the window opens as it is, with the
    // hours offered, and the instruction shows.
    void dropWithoutText_data() {
        QTest::addColumn<MimeMaker>("make");
        // Each row builds new data on every call, since the test deletes it after the drop.
        QTest::newRow("picture") << MimeMaker([] {
            auto* data = new QMimeData;
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            data->setImageData(picture);
            return data;
        });
        QTest::newRow("html only") << MimeMaker([] {
            auto* data = new QMimeData;
            data->setHtml(QStringLiteral("<a href=\"http://www.example.org/\">gallery</a>"));
            return data;
        });
        QTest::newRow("no formats") << MimeMaker([] { return new QMimeData; });
        QTest::newRow("empty address list") << MimeMaker([] {
            auto* data = new QMimeData;
            // A text/uri-list with no bytes gives no address.
            data->setData(QStringLiteral("text/uri-list"), QByteArray());
            return data;
        });
    }
    void dropWithoutText() {
        QFETCH(MimeMaker, make);
        DropBar* bar = shownBar();
        const QString before = win<NewGalleryWindow>()->Text1->text();
        const QStringList stored = storedState();
        std::unique_ptr<QMimeData> data(make());

        QVERIFY(dragAndDrop(bar->Image6, data.get()));
        NewGalleryWindow* form = Registry::instance().loaded<NewGalleryWindow>();
        QVERIFY(form && form->isVisible());
        // Text1 keeps whatever it held before.
        QCOMPARE(form->Text1->text(), before);
        QCOMPARE(items(form->List1), SelectorSet::hourLabels());
        MessageWindow* message = Registry::instance().loaded<MessageWindow>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->Label1->text(), kHelp);
        QCOMPARE(bar->datosole->text(), QStringLiteral("1"));
        // Even with the message shown, nothing is stored.
        QCOMPARE(storedState(), stored);
    }

    // Some browsers and file managers send only a list of addresses: the
    // first one is the dropped text. Plain text, when there, wins.
    void dropOfAddresses_data() {
        QTest::addColumn<MimeMaker>("make");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address list only") << MimeMaker([] {
            auto* data = new QMimeData;
            data->setUrls(
                {QUrl(kAddress), QUrl(QStringLiteral("http://www.example.org/other.html"))});
            return data;
        }) << kAddress;
        // The first address is taken as encoded, with %20 and %C3%A9 left undecoded.
        QTest::newRow("encoded address kept encoded") << MimeMaker([] {
            auto* data = new QMimeData;
            data->setUrls(
                {QUrl(QStringLiteral("http://www.example.org/my%20pics/a.html?x=1&y=%C3%A9"))});
            return data;
        }) << QStringLiteral("http://www.example.org/my%20pics/a.html?x=1&y=%C3%A9");
        // Plain text wins over the address list.
        QTest::newRow("text and list") << MimeMaker([] {
            auto* data = new QMimeData;
            data->setUrls({QUrl(QStringLiteral("http://www.example.org/from-list.html"))});
            data->setText(kAddress);
            return data;
        }) << kAddress;
        // Text is kept exactly as sent, with spaces and quotes included.
        QTest::newRow("text as sent") << MimeMaker([] {
            return textData(QStringLiteral("http://www.example.org/a b/it's \"here\".html"));
        }) << QStringLiteral("http://www.example.org/a b/it's \"here\".html");
        // A selection over several lines, or a list of links with its text (as
        // browsers send it): the first address only.
        QTest::newRow("text of two lines") << MimeMaker([] {
            // "\r\n" separates lines the same way "\n" does.
            return textData(kAddress + QStringLiteral("\r\nhttp://www.example.org/other.html"));
        }) << kAddress;
        // Blank lines are skipped, and the blanks around the first address are trimmed.
        QTest::newRow("blank lines and blanks around the first") << MimeMaker([] {
            return textData(QStringLiteral("\n \t\n  ") + kAddress +
                            QStringLiteral(" \nhttp://www.example.org/other.html\n"));
        }) << kAddress;
        QTest::newRow("address list with its text") << MimeMaker([] {
            auto* data = new QMimeData;
            data->setUrls(
                {QUrl(kAddress), QUrl(QStringLiteral("http://www.example.org/other.html"))});
            data->setText(kAddress + QStringLiteral("\nhttp://www.example.org/other.html"));
            return data;
        }) << kAddress;
    }
    void dropOfAddresses() {
        QFETCH(MimeMaker, make);
        QFETCH(QString, expected);
        DropBar* bar = shownBar();
        std::unique_ptr<QMimeData> data(make());
        // Every row carries an address, so no message window is expected.
        QVERIFY(dragAndDrop(bar->Label1, data.get()));
        QCOMPARE(win<NewGalleryWindow>()->Text1->text(), expected);
        QVERIFY(!Registry::instance().isLoaded<MessageWindow>());
        QCOMPARE(bar->datosole->text(), QStringLiteral("1"));
    }

    // Whatever the source proposes, the bar takes the drop as a copy, so the
    // source never deletes what was dragged; a source that offers only a
    // move is refused.
    void dropIsTakenAsACopy_data() {
        QTest::addColumn<int>("actions");  // Qt::DropActions
        QTest::addColumn<int>("keys");     // Qt::KeyboardModifiers
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("taken");
        // Shift makes Qt propose a move; with copy offered, the bar takes a copy instead.
        QTest::newRow("move proposed, copy offered")
            << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ShiftModifier) << int(Qt::MoveAction)
            << int(Qt::CopyAction);
        QTest::newRow("move proposed, every action offered")
            << int(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << int(Qt::ShiftModifier)
            << int(Qt::MoveAction) << int(Qt::CopyAction);
        QTest::newRow("copy proposed")
            << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::ControlModifier)
            << int(Qt::CopyAction) << int(Qt::CopyAction);
        // With only a link offered, the drop is taken as that link.
        QTest::newRow("only a link offered") << int(Qt::LinkAction) << int(Qt::NoModifier)
                                             << int(Qt::LinkAction) << int(Qt::LinkAction);
        // With only a move offered, the drag is refused and no window opens.
        QTest::newRow("only a move offered") << int(Qt::MoveAction) << int(Qt::NoModifier)
                                             << int(Qt::MoveAction) << int(Qt::IgnoreAction);
    }
    void dropIsTakenAsACopy() {
        QFETCH(int, actions);
        QFETCH(int, keys);
        QFETCH(int, proposed);
        QFETCH(int, taken);
        DropBar* bar = shownBar();
        std::unique_ptr<QMimeData> data(textData(kAddress));
        const DropOutcome outcome =
            dragAndDrop(bar->Label3, data.get(), bar->Label3->rect().center(),
                        Qt::DropActions(actions), Qt::KeyboardModifiers(keys));
        QCOMPARE(int(outcome.proposed), proposed);
        // The move event and the drop event must agree on the action.
        QCOMPARE(int(outcome.duringDrag), taken);
        QCOMPARE(int(outcome.taken), taken);
        // taken is IgnoreAction only in the refused row; every other row opens the window.
        const bool opened = taken != Qt::IgnoreAction;
        QCOMPARE(Registry::instance().isLoaded<NewGalleryWindow>(), opened);
        if (opened) QCOMPARE(win<NewGalleryWindow>()->Text1->text(), kAddress);
    }

    // The road of one dropped address: the window it opens stores one row at
    // the save and closes without asking for more.
    void saveAfterADrop() {
        win<MainWindow>();  // the program's start: the schedule exists
        DropBar* bar = shownBar();
        std::unique_ptr<QMimeData> data(textData(kAddress));
        QVERIFY(dragAndDrop(bar->Label3, data.get()));
        NewGalleryWindow* form = win<NewGalleryWindow>();
        // Text2 already holds a target when the window opens from a drop, and it is stored as the
        // row's second field.
        const QString target = form->Text2->text();
        QVERIFY(!target.isEmpty());
        form->Check1->setChecked(true);  // Monday
        form->Check3->setChecked(true);  // Wednesday
        // Selecting an hour in List1 puts it into List2, as the next check shows.
        form->List1->findItems(QStringLiteral("08:00"), Qt::MatchExactly)
            .first()
            ->setSelected(true);
        QCOMPARE(items(form->List2), QStringList{QStringLiteral("08:00")});

        // After the save the window closes with no prompt and no message, and datosole goes back
        // to "0".
        form->aceptar->click();
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QVERIFY(!Registry::instance().isLoaded<MessageWindow>());
        QCOMPARE(bar->datosole->text(), QStringLiteral("0"));

        // One row, with fields split by "|": the address, the target, the day flags with Monday
        // and Wednesday set as 1010000, then 0, then the hour 08.
        QCOMPARE(schedulerows::lines(*schedule::open()),
                 QStringList{kAddress + "|" + target + "|1010000|0|08"});
    }

    void agregaElementoOpensWithTheHours() {
        DropBar* bar = win<DropBar>();
        // The bar is not shown here; agrega_elemento opens the window on its own.
        bar->datosole->setText(QStringLiteral("0"));
        const QString before = win<NewGalleryWindow>()->Text1->text();
        // Called directly, it opens the window with the hours but leaves Text1 and datosole as
        // they were.
        bar->agrega_elemento();
        NewGalleryWindow* form = win<NewGalleryWindow>();
        QVERIFY(form->isVisible());
        QCOMPARE(items(form->List1), SelectorSet::hourLabels());
        QCOMPARE(form->Text1->text(), before);
        QCOMPARE(bar->datosole->text(), QStringLiteral("0"));
        // A second call fills the hours again on top of the first: 48 rows.
        bar->agrega_elemento();
        QCOMPARE(form->List1->count(), 48);
    }
};

KAVO_TEST_MAIN(TestDrop)
#include "tst_drop.moc"
