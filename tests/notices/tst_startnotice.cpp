/*
 * Tests StartNotice, the frameless start window, in a sandbox whose settings are cleared before
 * each test. It covers the notice's texts and layout, the caption Label4 toggling the Check1 box,
 * and the OK control Image2 storing the Constraint setting. storedConstraint reads that setting
 * back and settingsText reads the raw settings file. schedule::readsAsNumber applied to the stored
 * value stands in for the choice made at the next start. cleanup destroys all loaded windows after
 * each test.
 */
#include <QFile>
#include <QtTest>

#include "windows/registry.h"
#include "notices/startnotice.h"
#include "schedule/hours.h"
#include "platform/settings.h"
#include "support/sandbox.h"

namespace {

// Returns the Constraint key of the "debug info" section; in these tests a null QString means
// nothing was stored.
QString storedConstraint() {
    return platform::GetSetting(platform::kSettingsApp, QStringLiteral("debug info"),
                                QStringLiteral("Constraint"));
}

QString settingsText() {
    QFile file(sandbox::settingsFile());
    // A missing or unreadable file yields empty text, so callers can test its content without
    // checking that it exists.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class TestStartNotice : public QObject {
    Q_OBJECT
private slots:
    void init() { sandbox::clearSettings(); }
    void cleanup() { Registry::instance().destroyAll(); }

    void showsItsTexts() {
        StartNotice* notice = win<StartNotice>();
        QVERIFY(!notice->isVisible());  // loading does not show it
        QCOMPARE(notice->Label1->text(), QStringLiteral("KAVO Gallery Scheduler"));
        QCOMPARE(notice->Label3->text(), QStringLiteral("   V 2.0"));
        QCOMPARE(notice->Label4->text(), QStringLiteral("Don't show me this again"));
        // Only the first character and the ending of Label6 are checked; the middle of its text is
        // left free.
        QVERIFY(notice->Label6->text().startsWith(QChar(0x00A1)));
        QVERIFY(notice->Label6->text().endsWith(QStringLiteral(", schedule it and you are done!")));
        QCOMPARE(notice->Label2->text(),
                 QStringLiteral("This software has been developed to be used in a personal "
                                "system computer. Pellwick is not responsible of any other kind "
                                "of activities that the user will involve this software. If you "
                                "have any question about this software please mail us to: "
                                "kavo@example.org"));
        QCOMPARE(notice->Label5->text(), QStringLiteral("http://www.example.org/kavo"));
        QVERIFY(!notice->Label7->text().isEmpty());
        QVERIFY(!notice->Image1->pixmap().isNull());
        // Image2 is the OK control; word() gives the caption it shows.
        QCOMPARE(notice->Image2->word(), QStringLiteral("OK"));
        QVERIFY(!notice->Check1->isChecked());
        QVERIFY(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
        // Every control lies inside the window and every text is whole.
        notice->ensurePolished();
        for (QWidget* w : notice->findChildren<QWidget*>())
            QVERIFY(notice->rect().contains(w->geometry()));
        for (QLabel* l : notice->findChildren<QLabel*>()) {
            l->ensurePolished();
            // A wrapping label must fit its text in its height at its width; a single-line label
            // must fit the text's full advance in its width.
            if (l->wordWrap())
                QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->text()));
            else
                QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                         qPrintable(l->text()));
        }
    }

    void captionTicksTheBox() {
        StartNotice* notice = win<StartNotice>();
        notice->show();
        QTest::mouseClick(notice->Label4, Qt::LeftButton);
        QVERIFY(notice->Check1->isChecked());
        QTest::mouseClick(notice->Label4, Qt::LeftButton);
        QVERIFY(!notice->Check1->isChecked());
    }

    // OK stores "0" only with the box ticked; the next start then decides on
    // what was stored.
    void okStoresOnlyWhenTicked_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shownAtNextStart");
        QTest::newRow("box ticked") << true << QStringLiteral("0") << false;
        QTest::newRow("box clear") << false << QString() << true;
    }
    void okStoresOnlyWhenTicked() {
        QFETCH(bool, ticked);
        QFETCH(QString, stored);
        QFETCH(bool, shownAtNextStart);
        StartNotice* notice = win<StartNotice>();
        notice->show();
        // The clear row leaves the box as loaded, unticked, which the next line confirms.
        if (ticked) QTest::mouseClick(notice->Check1, Qt::LeftButton);
        QCOMPARE(notice->Check1->isChecked(), ticked);

        QTest::mouseClick(notice->Image2, Qt::LeftButton);
        QVERIFY(!Registry::instance().isLoaded<StartNotice>());
        QVERIFY(!notice->isVisible());
        QCOMPARE(storedConstraint(), stored);
        if (ticked)
            QVERIFY(settingsText().contains(QStringLiteral("[debug%20info]\nConstraint=0\n")));
        else
            QVERIFY(!QFile::exists(sandbox::settingsFile()));
        // Mirrors the decision at the next start: a stored "0" hides the notice, and the absent
        // value of the clear row shows it.
        QCOMPARE(!schedule::readsAsNumber(storedConstraint(), 0), shownAtNextStart);
    }

    // Without a title bar, a close asked by the window manager leaves the
    // notice up; OK still closes it.
    void onlyOkCloses() {
        QPointer<StartNotice> notice = win<StartNotice>();
        notice->show();
        notice->Check1->setChecked(true);
        // close() returns false because the notice refuses the close. The ticked box must not
        // cause a store on this path.
        QVERIFY(!notice->close());
        // Delivering deferred deletions shows that the refused close queued no deletion, since the
        // QPointer is still set below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(notice);
        QCOMPARE(Registry::instance().loaded<StartNotice>(), notice.data());
        QVERIFY(notice->isVisible());
        QCOMPARE(storedConstraint(), QString());
        // OK, unlike the refused close, unloads the notice and stores the ticked box as "0".
        QTest::mouseClick(notice->Image2, Qt::LeftButton);
        QVERIFY(!Registry::instance().isLoaded<StartNotice>());
        QCOMPARE(storedConstraint(), QStringLiteral("0"));
    }

    void okKeepsTheOtherSettings() {
        // A second key in the same section shows that OK writes only Constraint and leaves its
        // neighbours intact.
        platform::SaveSetting(platform::kSettingsApp, QStringLiteral("debug info"),
                              QStringLiteral("log"), QStringLiteral("1"));
        StartNotice* notice = win<StartNotice>();
        notice->Check1->setChecked(true);
        // Calls the OK handler directly; the notice is never shown in this test.
        notice->Image2_Click();
        QCOMPARE(storedConstraint(), QStringLiteral("0"));
        QCOMPARE(platform::GetSetting(platform::kSettingsApp, QStringLiteral("debug info"),
                                      QStringLiteral("log")),
                 QStringLiteral("1"));
    }
};

KAVO_TEST_MAIN(TestStartNotice)
#include "tst_startnotice.moc"
