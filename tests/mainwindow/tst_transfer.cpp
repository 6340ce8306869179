/*
 * Tests how the main window fetches each due page and its pictures: the bytes written to the
 * target, the labels, lists and progress bar it updates, the log, and what a failure or a stray
 * request leaves on disk. Each test builds a fresh work folder with a pages subfolder, a local
 * HTTP server, a fixed clock and a new schedule, adds rows with addRow, and runs one round with
 * runRound. In these tests runRound yields true when every due row succeeded and false when one
 * failed. load() gets the window and sets the same timeout on both transfer controls, pages and
 * pictures. host() maps a backslash target to its path on disk, and verifyNoLeftovers checks that
 * no temporary ".kavopart-" file survives a write.
 */
#include <QtTest>

#include "dropbar/dropbar.h"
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

// Bytes that show where they were cut: every position differs from its neighbours.
QByteArray pattern(qsizetype size, char seed = 'a') {
    QByteArray bytes(size, Qt::Uninitialized);
    // A cycle of 23 distinct values, so a truncated or shifted copy differs from the expected
    // bytes at the cut.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = char(seed + i % 23);
    return bytes;
}

// Longer than every new body served here, so a write that kept the old file's tail would show up
// in the comparison.
const QByteArray kOld = "the copy fetched last time, longer than any new page of these tests\n";

}  // namespace

// The transfer of each due page: what reaches the disk, what the window shows,
// and what a failure leaves behind.
class TestTransfer : public QObject {
    Q_OBJECT
private:
    QString work_;
    std::unique_ptr<HttpServer> server_;

    QString host(const QString& programPath) const {
        // For example, "pages\\page.htm" becomes work_ + "/pages/page.htm"; the argument is copied
        // because replace works in place.
        return work_ + "/" + QString(programPath).replace('\\', '/');
    }

    MainWindow* load(int timeoutSeconds = 60) {
        MainWindow* form = win<MainWindow>();
        // Both controls get the same timeout; badInputEndsOnlyItsRow passes 1 so that stalls fail
        // quickly.
        form->scheduler->pages()->setTimeoutSeconds(timeoutSeconds);
        form->scheduler->pictures()->setTimeoutSeconds(timeoutSeconds);
        return form;
    }

    // No temporary file of a write is left beside the targets.
    void verifyNoLeftovers(const QString& folder) {
        for (const QString& name : sandbox::entriesOf(folder))
            QVERIFY2(!name.contains(".kavopart-"), qPrintable(name));
    }

private slots:
    void init() {
        work_ = sandbox::freshWorkDir();
        sandbox::clearSettings();
        setDebug("Constraint", "0");
        // Relative to the current folder, which the checks against work_ + "/pages" show is the
        // fresh work folder.
        QDir().mkdir("pages");
        server_ = std::make_unique<HttpServer>();
        // Rows added with hour "10" are due at this time.
        Clock::setFixed(mondayAt(10));
        schedule::create("Bdatos");
    }
    void cleanup() {
        Registry::instance().destroyAll();
        server_.reset();
        Clock::clearFixed();
    }

    // 1500 bytes arrive as chunks of 1024 and 476: the real count is shown.
    void pageWithAndWithoutLength_data() {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("wholeSize");
        // 1500 / 1024 is 1.46..., cut to four characters with its leading space to " 1.4"; with no
        // length, the whole size reads " NON".
        QTest::newRow("Content-Length") << true << " 1.4 Kb";
        QTest::newRow("no Content-Length") << false << " NON";
    }
    void pageWithAndWithoutLength() {
        QFETCH(bool, withLength);
        QFETCH(QString, wholeSize);
        const QByteArray body = pattern(1500);
        // Both variants send the body in pieces of 1024 bytes and differ only in the
        // Content-Length header.
        server_->route("/g/page.htm",
                       withLength ? HttpRoute(body).inPieces(1024, 20)
                                  : HttpRoute(body).withoutContentLength().inPieces(1024, 20));
        addRow(server_->url("/g/page.htm"), "pages\\page.htm", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));

        QCOMPARE(sandbox::readBytes(host("pages\\page.htm")), body);
        QCOMPARE(items(form->List2), QStringList{"OK"});
        QCOMPARE(form->Label7[1]->text(), QStringLiteral("File downloaded"));
        QCOMPARE(form->Label4->text(), QStringLiteral("pages\\page.htm"));
        QCOMPARE(form->scheduler->bytesReceived(), qint64(1500));
        // Whole Kb are counted by truncation, so 1500 bytes give 1.
        QCOMPARE(form->received_kb, qint64(1));
        QCOMPARE(form->Label8->text(), QStringLiteral(" 1.4 Kb"));
        QCOMPARE(form->Label10->text(), wholeSize);
        // The bar is shown only when the length is known, but its range and value are set either
        // way: maximum 1 and value 1, in Kb.
        QCOMPARE(form->ProgressBar2->isVisibleTo(form), withLength);
        QCOMPARE(form->ProgressBar2->maximum(), 1);
        QCOMPARE(form->ProgressBar2->value(), 1);
        verifyNoLeftovers(work_ + "/pages");
    }

    void emptyPage() {
        server_->serve("/empty.htm", QByteArray());
        // The old copy must be replaced by an empty file, not left in place.
        sandbox::writeBytes(host("pages\\empty.htm"), kOld);
        addRow(server_->url("/empty.htm"), "pages\\empty.htm", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QVERIFY(QFileInfo::exists(host("pages\\empty.htm")));
        QCOMPARE(sandbox::readBytes(host("pages\\empty.htm")), QByteArray());
        QCOMPARE(form->Label8->text(), QStringLiteral(" 0 Kb"));
        QCOMPARE(form->Label10->text(), QStringLiteral(" 0 Kb"));
        // Even at 0 Kb the bar's maximum stays 1.
        QCOMPARE(form->ProgressBar2->maximum(), 1);
        // The empty page holds no links, so it is the only request.
        QVERIFY(server_->requests() == QStringList{"/empty.htm"});
    }

    void shorterPageReplacesTheOldTargetWhole() {
        server_->serve("/p.htm", "new");
        sandbox::writeBytes(host("pages\\p.htm"), kOld);
        // The last argument is 0 here and 1 in the dated-copy test, which writes beside the target
        // instead of over it.
        addRow(server_->url("/p.htm"), "pages\\p.htm", kMondayOnly, "10", 0);
        QCOMPARE(runRound(load()), std::optional<bool>(true));
        QCOMPARE(sandbox::readBytes(host("pages\\p.htm")), QByteArray("new"));
        // No dated copy and no temporary file sit beside the target.
        QCOMPARE(sandbox::entriesOf(work_ + "/pages"), QStringList{"p.htm"});
    }

    // "Don't overwrite": the page goes to a name carrying the date and hour;
    // the target itself is left alone, and so is an earlier copy of the hour.
    void keptCopiesGetDatedNames_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("taken");  // an earlier copy under the dated name, if any
        QTest::addColumn<QString>("dated");
        // The stamp goes before the last dot of the file name, or is appended when the name has no
        // dot.
        QTest::newRow("extension") << "pages\\page.htm" << QString() << "pages\\page08012010.htm";
        QTest::newRow("no extension") << "pages\\page" << QString() << "pages\\page08012010";
        // The dot in the folder name "a.b" is not taken as the extension.
        QTest::newRow("dot in a folder")
            << "pages\\a.b\\x.htm" << QString() << "pages\\a.b\\x08012010.htm";
        // When the dated name already exists, "-2" goes before the extension and the earlier copy
        // stays untouched.
        QTest::newRow("second fetch in the hour: a copy of its own") << "pages\\page.htm"
                                                                     << "pages\\page08012010.htm"
                                                                     << "pages\\page08012010-2.htm";
    }
    void keptCopiesGetDatedNames() {
        QFETCH(QString, target);
        QFETCH(QString, taken);
        QFETCH(QString, dated);
        // Created for every row, though only the "dot in a folder" target needs it.
        QDir().mkpath("pages/a.b");
        sandbox::writeBytes(host(target), kOld);
        // kOld + kOld tells the earlier dated copy apart from the target.
        if (!taken.isEmpty()) sandbox::writeBytes(host(taken), kOld + kOld);
        server_->serve("/p.htm", "<p>today</p>");
        addRow(server_->url("/p.htm"), target, kMondayOnly, "10", 1);
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(sandbox::readBytes(host(dated)), QByteArray("<p>today</p>"));
        QCOMPARE(sandbox::readBytes(host(target)), kOld);
        if (!taken.isEmpty()) QCOMPARE(sandbox::readBytes(host(taken)), kOld + kOld);
        // Label4 shows the name actually written, not the row's target.
        QCOMPARE(form->Label4->text(), dated);
        verifyNoLeftovers(QFileInfo(host(dated)).path());
    }

    // Every relative ".jpg" link, resolved against the page address, fetched
    // and saved beside the page as <page>1.jpg, <page>2.jpg, ... The links are
    // found while the page arrives, in pieces that split lines and links; a
    // page with more links than are kept is read again once saved, with the
    // same outcome.
    void picturesOfThePage_data() {
        QTest::addColumn<qint64>("keptLinkBytes");
        QTest::addColumn<int>("pieceSize");
        // pieceSize 0 sends the page whole, while 7 splits it inside lines and links; with
        // keptLinkBytes 0 no link is kept during the transfer, so the saved page must be scanned
        // again.
        QTest::newRow("links kept while the page arrives") << qint64(4 * 1024 * 1024) << 0;
        QTest::newRow("links kept, page in small pieces") << qint64(4 * 1024 * 1024) << 7;
        QTest::newRow("too many links to keep: the saved page read again") << qint64(0) << 7;
    }
    void picturesOfThePage() {
        QFETCH(qint64, keptLinkBytes);
        QFETCH(int, pieceSize);
        // Covers quoted, unquoted, root-relative, parent-relative and absolute links, an
        // upper-case extension and a non-picture link, with CRLF, LF and bare CR line ends.
        const QByteArray html =
            "<html><body>\r\n"
            "<img src=\"pics/a.jpg\"> <img src=b.jpg>\r\n"
            "<img src=\"/root.jpg\">\n<img src=\"../up.jpg\">\r"
            "<img src=\"http://127.0.0.1:1/abs.jpg\"><img src=\"CAPS.JPG\">\r\n"
            "<a href=\"next.htm\">next</a></body></html>";
        server_->route("/dir/page.htm",
                       pieceSize > 0 ? HttpRoute(html).inPieces(pieceSize, 2) : HttpRoute(html));
        // Listed in link order, the empty /up.jpg included; entry i is saved as <page>(i+1).jpg.
        const QList<QPair<QString, QByteArray>> pictures{{"/dir/pics/a.jpg", pattern(3000, 'A')},
                                                         {"/dir/b.jpg", pattern(10, 'b')},
                                                         {"/root.jpg", pattern(70000, 'r')},
                                                         {"/up.jpg", QByteArray()}};
        for (const auto& [path, bytes] : pictures) server_->serve(path, bytes, "image/jpeg");
        addRow(server_->url("/dir/page.htm"), "pages\\page.htm", kMondayOnly, "10");
        MainWindow* form = load();
        form->scheduler->setKeptLinkBytes(keptLinkBytes);
        QCOMPARE(runRound(form), std::optional<bool>(true));

        // The absolute link, CAPS.JPG and next.htm draw no request.
        QCOMPARE(withPictureRunsSorted(server_->requests()),
                 withPictureRunsSorted(
                     {"/dir/page.htm", "/dir/pics/a.jpg", "/dir/b.jpg", "/root.jpg", "/up.jpg"}));
        // The page is saved byte for byte, whatever the scan made of it.
        QCOMPARE(sandbox::readBytes(host("pages\\page.htm")), html);
        for (int i = 0; i < pictures.size(); ++i)
            QCOMPARE(sandbox::readBytes(host("pages\\page.htm") + QString::number(i + 1) + ".jpg"),
                     pictures[i].second);
        QCOMPARE(sandbox::entriesOf(work_ + "/pages"),
                 (QStringList{"page.htm", "page.htm1.jpg", "page.htm2.jpg", "page.htm3.jpg",
                              "page.htm4.jpg"}));
        // Label12 shows how many pictures were fetched.
        QCOMPARE(form->Label12->text(), QStringLiteral("4"));
        QCOMPARE(items(form->List2), QStringList{"OK"});
        // The drop bar is idle again once the last picture is in.
        QVERIFY(!win<DropBar>()->Label10->isVisibleTo(win<DropBar>()));
    }

    // While a picture arrives the drop bar stays busy and its bytes count
    // toward the amount received and the speed, as the page's do.
    void dropBarStaysBusyWhilePicturesArrive() {
        const QByteArray html = "<img src=\"slow.jpg\">";
        server_->serve("/page.htm", html);
        server_->route(
            "/slow.jpg",
            HttpRoute(pattern(40 * 1024)).withContentType("image/jpeg").inPieces(2048, 120));
        addRow(server_->url("/page.htm"), "pages\\page.htm", kMondayOnly, "10");
        MainWindow* form = load();
        DropBar* bar = win<DropBar>();
        QList<bool> busy;
        QList<qint64> received, speed;
        QTimer sampler;
        // Samples only while the status reads "Picture in progress..", calling Timer2_Timer by
        // hand as the once-a-second tick would.
        connect(&sampler, &QTimer::timeout, form, [&] {
            if (form->Label7[1]->text() != QStringLiteral("Picture in progress..")) return;
            form->Timer2_Timer();
            busy << bar->Label10->isVisibleTo(bar);
            received << form->received_kb;
            speed << form->speed_kb;
        });
        sampler.start(300);
        QCOMPARE(runRound(form), std::optional<bool>(true));
        sampler.stop();

        QCOMPARE(sandbox::readBytes(host("pages\\page.htm") + "1.jpg"), pattern(40 * 1024));
        // At least three samples, so the picture phase was really observed.
        QVERIFY2(busy.size() >= 3, qPrintable(QString::number(busy.size())));
        QVERIFY(!busy.contains(false));
        QVERIFY2(received.last() > received.first(), qPrintable(QString::number(received.last())));
        QVERIFY(std::any_of(speed.cbegin(), speed.cend(), [](qint64 kb) { return kb > 0; }));
        // A 40 Kb picture plus the short page cannot count past 41 whole Kb.
        QVERIFY(received.last() <= 41);
        QVERIFY(!bar->Label10->isVisibleTo(bar));
    }

    void pageAddressWithoutAPath() {
        server_->serve("/", "<img src=\"a.jpg\">");
        server_->serve("/a.jpg", "JPEG", "image/jpeg");
        // chopped(1) drops the final '/', leaving only scheme, host and port; the page must still
        // be requested as "/" and its picture resolved to "/a.jpg".
        const QString address = server_->url("/").chopped(1);
        QVERIFY(!address.endsWith('/'));
        addRow(address, "pages\\root.htm", kMondayOnly, "10");
        QCOMPARE(runRound(load()), std::optional<bool>(true));
        QCOMPARE(server_->requests(), (QStringList{"/", "/a.jpg"}));
        QCOMPARE(sandbox::readBytes(host("pages\\root.htm1.jpg")), QByteArray("JPEG"));
    }

    // Text without markup, without line ends, or binary: scanned as text.
    void pagesWithoutLinks_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("plain text") << QByteArray("just words = and more words\r\n");
        // 200000 bytes with no line end at all.
        QTest::newRow("no line ends") << pattern(200000);
        static const char binary[] = "\x00\xff=\x01\r\r\n\x89PNG=a";
        // The explicit length keeps the embedded zero byte, and sizeof - 1 drops only the
        // terminating one.
        QTest::newRow("binary") << QByteArray(binary, sizeof binary - 1);
    }
    void pagesWithoutLinks() {
        QFETCH(QByteArray, body);
        server_->serve("/p", body, "application/octet-stream");
        addRow(server_->url("/p"), "pages\\p.bin", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(server_->requests(), QStringList{"/p"});
        QCOMPARE(sandbox::readBytes(host("pages\\p.bin")), body);
        QCOMPARE(items(form->List2), QStringList{"OK"});
    }

    // A failure ends only its own row: "ERROR", the sizes cleared, an error
    // line in the log, every file as it was, and the next row fetched.
    void badInputEndsOnlyItsRow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pageReplaced");
        // Every kind here fails before the page is saved, so the old copy must survive.
        for (const char* kind :
             {"no host", "blank in the host", "port without a host", "not found", "server error",
              "refused", "unresolvable", "stall", "stall mid-body", "cut mid-body",
              "length not a number", "redirect loop", "missing folder", "refused name",
              "read-only folder", "read-only target"})
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        // These two fail on a picture after the page was saved, so the target holds the new page
        // while the row is still "ERROR".
        QTest::newRow("missing picture") << "missing picture" << true;
        QTest::newRow("stalled picture") << "stalled picture" << true;
    }
    void badInputEndsOnlyItsRow() {
        QFETCH(QString, kind);
        QFETCH(bool, pageReplaced);
        setDebug("log", "1");
        const QByteArray body = pattern(5000);
        QString address = server_->url("/bad.htm");
        QString target = "pages\\bad.htm";
        // The first three kinds use malformed addresses: no host, a blank inside the host, and a
        // port with no host.
        if (kind == "no host") {
            address = "http:///bad.htm";
        } else if (kind == "blank in the host") {
            address = "http://a b/bad.htm";
        } else if (kind == "port without a host") {
            address = "http://:80/bad.htm";
        } else if (kind == "not found") {
            server_->status("/bad.htm", 404, "no such page");
        } else if (kind == "server error") {
            server_->status("/bad.htm", 500, "broken");
        } else if (kind == "refused") {
            address = HttpServer::refusedUrl("/bad.htm");
        } else if (kind == "unresolvable") {
            // The ".invalid" top-level domain never resolves.
            address = "http://gallery.invalid/bad.htm";
        } else if (kind == "stall") {
            server_->stall("/bad.htm");
        } else if (kind == "stall mid-body") {
            // Stops sending after 1500 of the 5000 bytes; the one-second timeout ends the
            // transfer.
            server_->route("/bad.htm", HttpRoute(body).stallAt(1500));
        } else if (kind == "cut mid-body") {
            // The connection closes after 1500 of the 5000 bytes.
            server_->route("/bad.htm", HttpRoute(body).cutAt(1500));
        } else if (kind == "length not a number") {
            // A length header whose value is not a number.
            server_->route("/bad.htm",
                           HttpRoute(body).withoutContentLength().withHeader("Content-Length: 5k"));
        } else if (kind == "redirect loop") {
            // The page redirects to itself.
            server_->redirect("/bad.htm", server_->url("/bad.htm"));
        } else if (kind == "missing folder") {
            server_->serve("/bad.htm", body);
            target = "nofolder\\bad.htm";
        } else if (kind == "refused name") {
            server_->serve("/bad.htm", body);
            // The '?' gives a name the write refuses.
            target = "pages\\bad?.htm";
        } else if (kind == "read-only folder") {
            server_->serve("/bad.htm", body);
            QDir().mkdir("pages/ro");
            target = "pages\\ro\\bad.htm";
        } else if (kind == "read-only target") {
            server_->serve("/bad.htm", body);
        } else if (kind == "missing picture") {
            server_->serve("/bad.htm", "<img src=\"gone.jpg\"><img src=\"never.jpg\">");
        } else if (kind == "stalled picture") {
            server_->serve("/bad.htm", "<img src=\"slow.jpg\">");
            server_->stall("/slow.jpg");
        }
        // No old copy can exist when the folder is missing or the name is refused.
        const bool oldCopy = kind != "missing folder" && kind != "refused name";
        if (oldCopy) sandbox::writeBytes(host(target), kOld);
        server_->serve("/good.htm", "good");
        addRow(address, target, kMondayOnly, "10");
        addRow(server_->url("/good.htm"), "pages\\good.htm", kMondayOnly, "10");

        if (kind == "read-only target")  // 0444, as a user protects a copy
            QFile::setPermissions(host(target), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther);
        std::unique_ptr<sandbox::ModesEnforced> modes;
        if (kind == "read-only folder") {
            // The owner may read and enter the folder but may not create files in it.
            QFile::setPermissions(host("pages\\ro"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            modes = std::make_unique<sandbox::ModesEnforced>();
        }
        // Gives the folder its write right back on any exit, a QSKIP or a failed check included,
        // so the work folder can be removed; it is dismissed below once this is done by hand.
        auto writable = qScopeGuard([&] {
            modes.reset();
            QFile::setPermissions(host("pages\\ro"), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
        });
        if (modes && !modes->active()) QSKIP("file modes do not bind this process");

        // One-second timeouts, so the stall rows end quickly.
        MainWindow* form = load(1);
        QStringList sizesAtNextConnect;
        // Records the size labels when the next row, good.htm, starts connecting; both must be
        // cleared by then.
        connect(form->scheduler->pages(), &platform::Inet::StateChanged, form, [&](int state) {
            if (state == platform::Inet::icConnecting && form->Label3->text().endsWith("good.htm"))
                sizesAtNextConnect << form->Label8->text() << form->Label10->text();
        });
        QCOMPARE(runRound(form), std::optional<bool>(false));
        // Lifts the modes right after the round, so the checks below read the folders with normal
        // rights.
        writable.dismiss();
        modes.reset();
        QFile::setPermissions(host("pages\\ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);

        // The failed row's address is listed as given, malformed or not.
        QCOMPARE(items(form->List1), (QStringList{address, server_->url("/good.htm")}));
        QCOMPARE(items(form->List2), (QStringList{"ERROR", "OK"}));
        QCOMPARE(sizesAtNextConnect, (QStringList{"", ""}));
        QCOMPARE(sandbox::readBytes(host("pages\\good.htm")), QByteArray("good"));
        // The failed row is logged as ERROR and the next row still as OK.
        QCOMPARE(logLines(),
                 (QStringList{"ERROR 08/01/2024 10:37:00  " + address,
                              "OK    08/01/2024 10:37:00  " + server_->url("/good.htm")}));
        if (oldCopy && !pageReplaced) QCOMPARE(sandbox::readBytes(host(target)), kOld);
        if (pageReplaced) QVERIFY(sandbox::readBytes(host(target)).startsWith("<img"));
        // No handle to the target stays open after the failure.
        if (oldCopy) QCOMPARE(sandbox::openDescriptorsTo(host(target)), 0);
        // No picture file is saved for a failing row, even when the page itself was saved.
        QVERIFY(!QFileInfo::exists(host(target) + "1.jpg"));
        verifyNoLeftovers(work_ + "/pages");
        if (kind == "read-only folder") verifyNoLeftovers(work_ + "/pages/ro");
        // The missing folder is never created just to make the write succeed.
        QVERIFY(!QFileInfo::exists(work_ + "/nofolder"));
    }

    // A target name as long as the file system takes is written like any
    // other: its temporary name fits beside it.
    void longTargetName() {
        // 250 + 4 = 254 characters.
        const QString target = QString(250, 'p') + ".htm";
        sandbox::writeBytes(host(target), kOld);
        server_->serve("/long.htm", "long name");
        addRow(server_->url("/long.htm"), target, kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(items(form->List2), QStringList{"OK"});
        QCOMPARE(sandbox::readBytes(host(target)), QByteArray("long name"));
        // The temporary name, which carries ".kavopart-", must not be left behind.
        verifyNoLeftovers(work_);
    }

    void failureShowsFileError() {
        server_->status("/bad.htm", 404);
        server_->serve("/ok.htm", "fine");
        addRow(server_->url("/ok.htm"), "pages\\ok.htm", kMondayOnly, "10");
        addRow(server_->url("/bad.htm"), "pages\\bad.htm", kMondayOnly, "10");
        MainWindow* form = load();
        // The failure is on the last row, so the status after the round reads "File error" and the
        // sizes are cleared.
        QCOMPARE(runRound(form), std::optional<bool>(false));
        QCOMPARE(form->Label7[1]->text(), QStringLiteral("File error"));
        QCOMPARE(form->Label8->text(), QString());
        QCOMPARE(form->Label10->text(), QString());
        QCOMPARE(items(form->List2), (QStringList{"OK", "ERROR"}));
        // Both lists end with row 1 selected, the last row handled.
        QCOMPARE(form->List1->currentRow(), 1);
        QCOMPARE(form->List2->currentRow(), 1);
        // Nothing is written for the failed page.
        QVERIFY(!QFileInfo::exists(host("pages\\bad.htm")));
    }

    // States of the page control that no round asked for (a request left
    // over, or one made outside a round) write nothing, end no round and
    // leave the ticks running.
    void pageStatesOutsideARoundTouchNothing() {
        sandbox::writeBytes(host("pages\\a.htm"), kOld);
        server_->serve("/a.htm", "a");
        server_->serve("/late.htm", "late");
        addRow(server_->url("/a.htm"), "pages\\a.htm", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QVERIFY(!form->scheduler->roundRunning());
        // A snapshot to show that the stray request adds nothing.
        const QStringList lists = items(form->List2);

        QSignalSpy ended(form->scheduler, &engine::Scheduler::roundEnded);
        QSignalSpy states(form->scheduler->pages(), &platform::Inet::StateChanged);
        const QString late = server_->url("/late.htm");
        // Sends a request straight through the pages control after the round has ended.
        form->scheduler->pages()->Execute(late, QStringLiteral("GET ") + late);
        // Waits for the completed response; processEvents lets any handler queued on that state
        // run before the checks.
        QTRY_VERIFY(states.contains(QVariantList{platform::Inet::icResponseCompleted}));
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 0);
        // The target keeps the round's "a", not "late".
        QCOMPARE(sandbox::readBytes(host("pages\\a.htm")), QByteArray("a"));
        QCOMPARE(sandbox::entriesOf(work_ + "/pages"), QStringList{"a.htm"});
        QCOMPARE(items(form->List2), lists);
        QVERIFY(form->scheduler->isTicking());
    }

    // Sizes are wide: more than 32767 Kb is an ordinary page.
    void largePage() {
        // 41943047 bytes, which is 40960 whole Kb.
        const QByteArray body = pattern(40 * 1024 * 1024 + 7);
        server_->serve("/big.htm", body, "application/octet-stream");
        addRow(server_->url("/big.htm"), "pages\\big.htm", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        QCOMPARE(items(form->List2), QStringList{"OK"});
        QCOMPARE(QFileInfo(host("pages\\big.htm")).size(), body.size());
        QVERIFY(sandbox::readBytes(host("pages\\big.htm")) == body);
        QCOMPARE(form->scheduler->bytesReceived(), body.size());
        // 40960 Kb, past the 32767 that a signed 16-bit count holds.
        QCOMPARE(form->received_kb, qint64(40960));
        QCOMPARE(form->ProgressBar2->maximum(), 40960);
        QCOMPARE(form->ProgressBar2->value(), 40960);
        // 40.0000067 Mb, cut to its first 4 characters
        QCOMPARE(form->Label8->text(), QStringLiteral(" 40. Mb"));
    }

    // Every link of a long page is fetched, each under its own number. The
    // counter is wide: KAVO_MANY_PICTURES=32770 takes it past the 16-bit range
    // (a few minutes of loopback requests, so not by default).
    void manyPictures() {
        bool set = false;
        const int wanted = qEnvironmentVariableIntValue("KAVO_MANY_PICTURES", &set);
        // Falls back to 300 when the variable is unset or not positive.
        const int count = set && wanted > 0 ? wanted : 300;
        // The same link repeated; each occurrence is fetched and saved under its own number.
        server_->serve("/many.htm", QByteArray("<img src=\"p.jpg\">\r\n").repeated(count));
        server_->serve("/p.jpg", "x", "image/jpeg");
        addRow(server_->url("/many.htm"), "pages\\many.htm", kMondayOnly, "10");
        MainWindow* form = load();
        // Gives the round a longer limit than the default.
        QCOMPARE(runRound(form, 600000), std::optional<bool>(true));
        QCOMPARE(form->Label12->text(), QString::number(count));
        // One request for the page plus one per link.
        QCOMPARE(server_->requests().size(), count + 1);
        QCOMPARE(sandbox::readBytes(host("pages\\many.htm") + QString::number(count) + ".jpg"),
                 QByteArray("x"));
        QCOMPARE(sandbox::entriesOf(work_ + "/pages").size(), count + 1);
    }

    void httpsPage() {
        HttpServer secure(HttpServer::Https);
        secure.serve("/g/page.htm", "<img src=\"p.jpg\">");
        secure.serve("/g/p.jpg", "secure picture", "image/jpeg");
        // Kept alive until the test returns, while the round runs against the secure server.
        const auto trust = HttpServer::trustCertificate();
        addRow(secure.url("/g/page.htm"), "pages\\s.htm", kMondayOnly, "10");
        MainWindow* form = load();
        QCOMPARE(runRound(form), std::optional<bool>(true));
        // The picture is resolved against the page's "/g/" folder on the same secure server.
        QCOMPARE(secure.requests(), (QStringList{"/g/page.htm", "/g/p.jpg"}));
        QCOMPARE(sandbox::readBytes(host("pages\\s.htm1.jpg")), QByteArray("secure picture"));
    }
};

KAVO_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
