#include <QDir>
#include <QMimeData>
#include <QtTest>

#include "dropbar/dropbar.h"
#include "entry/aftersaveprompt.h"
#include "entry/newgallerywindow.h"
#include "entry/newgallery.h"
#include "platform/clock.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/mainwindow_fixture.h"
#include "support/hostfiles.h"
#include "support/httpserver.h"
#include "support/sandbox.h"
#include "windows/registry.h"

using namespace mainwindowtest;
using platform::Clock;

namespace {

// A gallery page as a site serves it: three pictures by relative address,
// one by absolute address and one that is no ".jpg"; lines end in CR LF.
const QByteArray kPage =
    "<html><head><title>Summer</title></head><body>\r\n"
    "<h1>Summer gallery</h1>\r\n"
    "<a href=\"pics/one.jpg\">one</a> <a href=\"pics/two.jpg\">two</a>\r\n"
    "<img src=three.jpg alt=three>\r\n"
    "<img src=\"http://127.0.0.1:1/elsewhere.jpg\">\r\n"
    "<img src=\"logo.png\">\r\n"
    "</body></html>\r\n";

// Picture bytes with zeros, high bytes and line ends, each of its own size.
QByteArray picture(int size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char((seed * 31 + i * 7) % 256);
    bytes.replace(0, 4, QByteArray("\xff\xd8\r\n", 4));
    bytes[size - 1] = '\0';
    return bytes;
}

const QByteArray kOne = picture(3000, 1);
const QByteArray kTwo = picture(70000, 2);
const QByteArray kThree = picture(17, 3);

// What Qt does with a drag over a widget: an enter, and the drop only when the
// enter was accepted. Returns whether the enter was accepted.
bool dragAndDrop(QWidget* receiver, const QMimeData* data) {
    const QPoint at = receiver->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(receiver, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(receiver, &drop);
    return drop.isAccepted();
}

// A click on an entry of a list, where the user sees it.
void clickEntry(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(found.first()).center());
}

void clickBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect hit = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, hit.center());
}

enum class Way { DropOnBar, AddButton };

}  // namespace

// The whole road of one download in one process: the program starts, an
// address reaches "New gallery" (dropped on the bar, or typed after the main
// window's add button), days and hours are clicked, the row is saved, and at
// that hour the scheduler fetches the page and its pictures.
class TestRoad : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HttpServer> server_;

private slots:
    void init() {
        sandbox::freshWorkDir();
        sandbox::clearSettings();
        QDir(sandbox::home()).removeRecursively();
        QDir().mkpath(sandbox::home());
        setDebug("Constraint", "0");
        setDebug("log", "1");
        server_ = std::make_unique<HttpServer>();
        server_->serve("/gallery/summer.htm", kPage);
        server_->serve("/gallery/pics/one.jpg", kOne, "image/jpeg");
        server_->serve("/gallery/pics/two.jpg", kTwo, "image/jpeg");
        server_->serve("/gallery/three.jpg", kThree, "image/jpeg");
    }
    void cleanup() {
        Registry::instance().destroyAll();
        server_.reset();
        Clock::clearFixed();
    }

    void oneDownloadFromEntryToDisk_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("link dropped on the bar") << Way::DropOnBar;
        QTest::newRow("address typed after the add button") << Way::AddButton;
    }
    void oneDownloadFromEntryToDisk() {
        QFETCH(Way, way);
        const QString address = server_->url("/gallery/summer.htm");

        // Start on Monday at 09:50: the load creates the schedule, the first
        // tick brings the bar up and finds nothing due.
        Clock::setFixed(mondayAt(9, 50));
        QVERIFY(!QFileInfo::exists("Bdatos.mdb"));
        MainWindow* main = win<MainWindow>();
        QVERIFY(QFileInfo::exists("Bdatos.mdb"));
        QVERIFY(main->Check1->isChecked());  // the log is on
        QCOMPARE(runRound(main), std::optional<bool>(true));
        DropBar* bar = win<DropBar>();
        QVERIFY(bar->isVisible());
        QVERIFY(newgallery::rows().isEmpty());

        NewGalleryWindow* form = nullptr;
        if (way == Way::DropOnBar) {
            auto data = std::make_unique<QMimeData>();
            data->setText(address);
            QVERIFY(dragAndDrop(bar->Label3, data.get()));
            form = Registry::instance().loaded<NewGalleryWindow>();
            QVERIFY(form);
            QCOMPARE(form->Text1->text(), address);
        } else {
            bar->Image1_Click();  // the main window, as the bar shows it
            QVERIFY(main->isVisible());
            QTest::mouseClick(main->add, Qt::LeftButton);
            form = Registry::instance().loaded<NewGalleryWindow>();
            QVERIFY(form);
            QCOMPARE(form->Text1->text(), QStringLiteral("http://"));
            form->Text1->setFocus();
            form->Text1->end(false);
            QTest::keyClicks(form->Text1, address.mid(7));
            QCOMPARE(form->Text1->text(), address);
        }
        QVERIFY(form->isVisible());
        QCOMPARE(form->List1->count(), 24);

        // The proposed target mirrors the address under C:\KAVODownloads, the
        // port after a "+" in the host's folder; it is saved as proposed.
        const QString port = QString::number(server_->port());
        const QString target = "c:\\KAVODownloads\\127.0.0.1+" + port + "\\gallery\\summer.htm";
        QCOMPARE(form->Text2->text(), target);

        clickBox(form->Check1);  // Monday
        clickBox(form->Check4);  // Thursday
        clickEntry(form->List1, "22:00");
        clickEntry(form->List1, "10:00");
        QCOMPARE(form->List2->count(), 2);
        QCOMPARE(form->List2->item(0)->text(), QStringLiteral("10:00"));
        QCOMPARE(form->List2->item(1)->text(), QStringLiteral("22:00"));
        QCOMPARE(form->List1->count(), 22);

        QTest::mouseClick(form->aceptar, Qt::LeftButton);
        QCOMPARE(newgallery::message(), QString());
        if (way == Way::AddButton) {
            AfterSavePrompt* prompt = Registry::instance().loaded<AfterSavePrompt>();
            QVERIFY(prompt && prompt->isVisible());
            QCOMPARE(prompt->Label1->text(),
                     "Download saved.\r\n\r\nAre you going to enter more downloads?");
            QTest::mouseClick(prompt->Image3, Qt::LeftButton);  // no more
            QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        } else {
            QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
            QCOMPARE(bar->datosole->text(), QStringLiteral("0"));  // the next save asks again
        }
        QVERIFY(!Registry::instance().isLoaded<NewGalleryWindow>());
        const QList<QStringList> expectedRows{
            {address, target, "1", "0", "0", "1", "0", "0", "0", "0", "1022"}};
        QCOMPARE(newgallery::rows(), expectedRows);
        QVERIFY(server_->requests().isEmpty());  // saving fetches nothing

        // A tick still within 09:xx starts no round.
        Clock::setFixed(mondayAt(9, 59));
        main->scheduler->tick();
        QVERIFY(server_->requests().isEmpty());

        // 10:00: the page is fetched, then its pictures, saved by their place on the page.
        Clock::setFixed(mondayAt(10, 0));
        QCOMPARE(runRound(main), std::optional<bool>(true));
        const QStringList expectedRequests{"/gallery/summer.htm", "/gallery/pics/one.jpg",
                                           "/gallery/pics/two.jpg", "/gallery/three.jpg"};
        QCOMPARE(withPictureRunsSorted(server_->requests()),
                 withPictureRunsSorted(expectedRequests));

        const QString folder = sandbox::home() + "/KAVODownloads/127.0.0.1+" + port + "/gallery";
        QCOMPARE(sandbox::entriesOf(folder), QStringList({"summer.htm", "summer.htm1.jpg",
                                                          "summer.htm2.jpg", "summer.htm3.jpg"}));
        QCOMPARE(sandbox::readBytes(folder + "/summer.htm"), kPage);
        QCOMPARE(sandbox::readBytes(folder + "/summer.htm1.jpg"), kOne);
        QCOMPARE(sandbox::readBytes(folder + "/summer.htm2.jpg"), kTwo);
        QCOMPARE(sandbox::readBytes(folder + "/summer.htm3.jpg"), kThree);

        QCOMPARE(items(main->List1), QStringList{address});
        QCOMPARE(items(main->List2), QStringList{"OK"});
        QCOMPARE(main->Label3->text(), address);
        QCOMPARE(main->Label4->text(), target);
        QCOMPARE(main->Label12->text(), QStringLiteral("3"));
        QCOMPARE(logLines(), QStringList{"OK    08/01/2024 10:00:00  " + address});
        QCOMPARE(newgallery::message(), QString());
    }
};

KAVO_TEST_MAIN(TestRoad)
#include "tst_road.moc"
