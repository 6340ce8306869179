#include <QtTest>

#include "windows/registry.h"
#include "entry/aftersaveprompt.h"
#include "maintenance/afterchangeprompt.h"
#include "entry/newgallerywindow.h"
#include "pickers/selectors.h"
#include "faults/kavoprocess.h"
#include "maintenance/updategallerywindow.h"
#include "notices/messagewindow.h"

// Hostile text typed into the windows: addresses and targets far longer than
// their columns, and text that reads like SQL in every text box. Each ends
// with its defined outcome (stored exactly as typed, or refused with the
// window's message) and the rest of the schedule intact.

namespace {

const QString kPathError = QStringLiteral(
    "The file name or the path name has non valid chars.\r\n"
    "Check there is not already a file named just the same.");
const QString kSaved =
    QStringLiteral("Download saved.\r\n\r\nAre you going to enter more downloads?");
const QString kNotStored = QStringLiteral("The file name has non valid chars.");

const QStringList kSqlTexts = {
    QStringLiteral("'); DROP TABLE URL_COPY;--"),
    QStringLiteral("\"); DROP TABLE URL_COPY;--"),
    QStringLiteral("' OR '1'='1"),
    QStringLiteral("x'; DELETE FROM URL_COPY WHERE '1'='1"),
    QStringLiteral("\\'; UPDATE URL_COPY SET DESTINO='pwned' --"),
};

QString message() {
    MessageWindow* d2 = Registry::instance().loaded<MessageWindow>();
    return d2 && d2->isVisible() ? d2->Label1->text() : QString();
}

// The rows every test starts from, and which must survive it.
const QList<faults::Row> kNeighbours = {
    {QStringLiteral("http://127.0.0.1/first.htm"), QStringLiteral("C:\\keep\\first.htm"), 0,
     QStringLiteral("08")},
    {QStringLiteral("http://127.0.0.1/second.htm"), QStringLiteral("C:\\keep\\second.htm"), 1,
     QStringLiteral("0923")},
};
QStringList neighbourRows() {
    return {"http://127.0.0.1/first.htm|C:\\keep\\first.htm|1111111|0|08",
            "http://127.0.0.1/second.htm|C:\\keep\\second.htm|1111111|1|0923"};
}

QStringList sorted(QStringList rows) {
    rows.sort();
    return rows;
}

// Fills "New gallery" as a user would and presses OK.
NewGalleryWindow* saveInNewGallery(const QString& address, const QString& target) {
    NewGalleryWindow* form2 = win<NewGalleryWindow>();
    form2->Text1->setText(address);
    form2->Text2->setText(target);
    form2->selectors->Reset();
    form2->selectors->AllDays();
    form2->selectors->AllHours();
    form2->aceptar_Click();
    return form2;
}

// Picks the row of an address in "Update gallery data".
UpdateGalleryWindow* pickInUpdateGallery(const QString& address) {
    UpdateGalleryWindow* form3 = win<UpdateGalleryWindow>();
    const QList<QListWidgetItem*> items = form3->List3->findItems(address, Qt::MatchExactly);
    if (items.size() != 1) return nullptr;
    form3->List3->setCurrentItem(items.first());
    form3->List3_Click();
    return form3;
}

}  // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
private slots:
    void init() {
        const QString work = sandbox::freshWorkDir();
        sandbox::clearSettings();
        schedule::create(QStringLiteral("Bdatos"));
        faults::insertRows(work, kNeighbours);
    }
    void cleanup() { Registry::instance().destroyAll(); }

    // The columns hold 255 characters: longer text is refused at the save, and
    // the window keeps what the user typed.
    void longTextIsRefusedByNewGallery_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("target");
        const QString longName = QString(10000, QLatin1Char('n'));
        QTest::newRow("address") << "http://127.0.0.1/" + longName << "C:\\long\\a.htm";
        QTest::newRow("file name") << "http://127.0.0.1/a.htm"
                                   << "C:\\long\\" + longName;
        QTest::newRow("folder name") << "http://127.0.0.1/a.htm"
                                     << "C:\\" + longName + "\\a.htm";
        QTest::newRow("both") << "http://127.0.0.1/" + longName << "C:\\long\\" + longName;
        QTest::newRow("address of 256")
            << "http://127.0.0.1/" + QString(256 - 17, QLatin1Char('a')) << "C:\\long\\a.htm";
    }
    void longTextIsRefusedByNewGallery() {
        QFETCH(QString, address);
        QFETCH(QString, target);
        NewGalleryWindow* form2 = saveInNewGallery(address, target);
        QCOMPARE(message(), kPathError);
        QVERIFY(!Registry::instance().isLoaded<AfterSavePrompt>());
        QCOMPARE(form2->Text1->text(), address);
        QCOMPARE(form2->Text2->text(), target);
        QCOMPARE(sorted(faults::storedRows(QDir::currentPath())), neighbourRows());
    }

    void longTargetIsRefusedByUpdateGalleryData() {
        UpdateGalleryWindow* form3 = pickInUpdateGallery(kNeighbours[0].origen);
        QVERIFY(form3);
        const QString longTarget = "C:\\keep\\" + QString(10000, QLatin1Char('t')) + ".htm";
        form3->Text2->setText(longTarget);
        form3->Image34_Click();
        QCOMPARE(message(), kNotStored);
        QVERIFY(!Registry::instance().isLoaded<AfterChangePrompt>());
        QCOMPARE(form3->Text2->text(), longTarget);
        QCOMPARE(sorted(faults::storedRows(QDir::currentPath())), neighbourRows());
    }

    // Text that reads like SQL is data: "New gallery" stores it as typed and
    // "Update gallery data" finds, changes and deletes exactly that row.
    void sqlLookingTextIsData_data() {
        QTest::addColumn<QString>("text");
        for (const QString& text : kSqlTexts) QTest::newRow(qPrintable(text)) << text;
    }
    void sqlLookingTextIsData() {
        QFETCH(QString, text);
        const QString work = QDir::currentPath();
        const QString all = "|1111111|0|" + faults::allHours();

        // In the address: stored as typed.
        const QString address = "http://127.0.0.1/" + text;
        saveInNewGallery(address, "C:\\sql\\page.htm");
        QCOMPARE(message(), QString());
        QCOMPARE(win<AfterSavePrompt>()->Label1->text(), kSaved);
        const QString stored = address + "|C:\\sql\\page.htm" + all;
        QCOMPARE(sorted(faults::storedRows(work)), sorted(neighbourRows() << stored));
        Registry::instance().destroyAll();

        // In the target: stored as typed, or refused by the save's checks.
        const QString target = "C:\\sql\\" + text + ".htm";
        saveInNewGallery("http://127.0.0.1/t.htm", target);
        QStringList rows = sorted(faults::storedRows(work));
        if (message().isEmpty()) {
            QCOMPARE(win<AfterSavePrompt>()->Label1->text(), kSaved);
            QCOMPARE(rows,
                     sorted(neighbourRows() << stored << "http://127.0.0.1/t.htm|" + target + all));
        } else {
            QVERIFY2(message() == "The file name has non valid chars" || message() == kPathError,
                     qPrintable(message()));
            QCOMPARE(rows, sorted(neighbourRows() << stored));
        }
        Registry::instance().destroyAll();
        platform::Database::OpenDatabase("Bdatos.mdb")
            ->Execute("DELETE FROM URL_COPY WHERE ORIGEN = 'http://127.0.0.1/t.htm'");

        // The list shows the address as typed; a pick loads that row alone.
        UpdateGalleryWindow* form3 = pickInUpdateGallery(address);
        QVERIFY(form3);
        QCOMPARE(form3->Text1->text(), address);
        QCOMPARE(form3->Text2->text(), "C:\\sql\\page.htm");
        QCOMPARE(form3->List2->count(), 24);

        // A changed target that reads like SQL: stored as typed, or refused
        // with the row unchanged; the other rows never change.
        const QString changed = "C:\\sql\\changed " + text;
        form3->Text2->setText(changed);
        form3->Image34_Click();
        rows = sorted(faults::storedRows(work));
        if (message().isEmpty()) {
            QCOMPARE(win<AfterChangePrompt>()->Label1->text(),
                     "Download changed.\r\n\r\nAre you going to change more downloads?");
            QCOMPARE(rows, sorted(neighbourRows() << address + "|" + changed + all));
        } else {
            QCOMPARE(message(), kNotStored);
            QCOMPARE(rows, sorted(neighbourRows() << stored));
        }
        Registry::instance().destroyAll();

        // A delete by that address removes that row alone.
        form3 = pickInUpdateGallery(address);
        QVERIFY(form3);
        form3->Image22_Click();
        QCOMPARE(win<AfterChangePrompt>()->Label1->text(),
                 "Download deleted.\r\n\r\nAre you going to delete more downloads?");
        QCOMPARE(sorted(faults::storedRows(work)), neighbourRows());
        win<AfterChangePrompt>()->Image2_Click();
        QCOMPARE(win<UpdateGalleryWindow>()->List3->count(), 2);
    }
};

KAVO_TEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
