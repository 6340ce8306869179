#include <QtTest>

#include "faults/kavoprocess.h"
#include "support/httpserver.h"

// One round of the real program against a server and a disk that fail on
// purpose, one row per fault with good rows between them. Every row gets its
// outcome in the log, a failed row leaves the previous target byte for byte
// as it was and no temporary file beside it, and the rows after a fault are
// still fetched.

namespace {

struct Case {
    Case(const QString& n, const QString& a, bool o, int k = 0)
        : name(n), address(a), ok(o), keep(k) {}
    QString name;
    QString address;
    bool ok = false;  // the log says OK
    int keep = 0;     // SOBREESCRIBIR
    QString target;   // program path; empty: C:\rows\<name>\page.htm
    // Files in the target's folder before the round, and what it must hold afterwards.
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    bool datedCopy = false;  // afterwards also one dated copy holding the new page
};

QByteArray previous(const QString& name) {
    return "previous copy of " + name.toUtf8() + " from an earlier round\r\n";
}

QByteArray pageLinking(const QStringList& pictures) {
    QByteArray page = "<html><body>\r\n";
    for (const QString& picture : pictures) page += "<img src=\"" + picture.toUtf8() + "\">\r\n";
    return page + "</body></html>\r\n";
}

QByteArray pictureBytes(const QString& name) {
    QByteArray bytes("\xff\xd8\xff\xe0 picture ");
    bytes += name.toUtf8();
    bytes += QByteArray(300, '\0');
    return bytes;
}

}  // namespace

class TestFaultRound : public QObject {
    Q_OBJECT
private slots:
    void oneRoundSurvivesEveryFault() {
        HttpServer server;
        QList<Case> cases;
        int goods = 0;
        // A good row; its picture may be large enough to pass through a temporary file.
        auto good = [&](int keep = 0, qint64 largePicture = 0) {
            const QString name = QStringLiteral("good%1").arg(++goods);
            const QByteArray page = pageLinking({QStringLiteral("pic.jpg")});
            const QByteArray picture = pictureBytes(name) + faults::bigPage(largePicture);
            server.serve("/" + name + "/page.htm", page);
            server.serve("/" + name + "/pic.jpg", picture, "image/jpeg");
            Case c(name, server.url("/" + name + "/page.htm"), true, keep);
            c.before = {{"page.htm", previous(name)}};
            if (keep) {
                c.after = c.before;  // the kept copy stays, the new one gets a dated name
                c.datedCopy = true;
            } else {
                c.after = {{"page.htm", page}, {"page.htm1.jpg", picture}};
            }
            cases << c;
        };
        auto fault = [&](const QString& name, const QString& address, int keep = 0) {
            Case c(name, address, false, keep);
            c.before = c.after = {{"page.htm", previous(name)}};
            cases << c;
        };
        // A page that arrives whole and a picture that does not: the new page
        // is saved, the picture's copy from an earlier round stays.
        auto pictureFault = [&](const QString& name, const HttpRoute& picture) {
            const QByteArray page = pageLinking({QStringLiteral("pic.jpg")});
            server.serve("/" + name + "/page.htm", page);
            server.route("/" + name + "/pic.jpg", picture);
            Case c(name, server.url("/" + name + "/page.htm"), false);
            c.before = {{"page.htm", previous(name)}, {"page.htm1.jpg", previous("picture")}};
            c.after = {{"page.htm", page}, {"page.htm1.jpg", previous("picture")}};
            cases << c;
        };
        // Replies that are not whole and well formed, as the page and as its
        // picture; the page's copy and its picture's copy both stay.
        auto brokenPage = [&](const QString& name, const HttpRoute& route) {
            server.route("/" + name + "/page.htm", route);
            fault(name, server.url("/" + name + "/page.htm"));
            cases.last().before.insert("page.htm1.jpg", previous("picture"));
            cases.last().after = cases.last().before;
        };
        int repeats = 0;
        for (const auto& [reply, route] : brokenReplies(pageLinking({"pic.jpg"}))) {
            const QString name = QString::fromLatin1(reply).replace(' ', '_');
            const int times = reply == "no closing chunk" ? 5 : 1;  // a race must not hide
            for (int i = 0; i < times; ++i) {
                good();
                brokenPage(name + (i ? QString::number(++repeats) : QString()), route);
            }
            pictureFault("picture_" + name, route);
        }
        SilentServer silent;
        server.redirect("/redirect_silent/page.htm", silent.url("/page.htm"));
        fault("redirect_to_silent_server", server.url("/redirect_silent/page.htm"));
        pictureFault("picture_redirect_to_silent_server",
                     HttpRoute().withStatus(302).withHeader("Location: " +
                                                            silent.url("/pic.jpg").toUtf8()));
        {
            // A host that does not resolve here, served through the proxy
            // named by http_proxy; the loopback rows go direct (no_proxy).
            HttpServer* proxy = new HttpServer;
            proxyServer.reset(proxy);
            const QByteArray page = pageLinking({QStringLiteral("pic.jpg")});
            proxy->serve("http://gallery.example/proxied/page.htm", page);
            proxy->serve("http://gallery.example/proxied/pic.jpg", pictureBytes("proxied"),
                         "image/jpeg");
            qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy->port()));
            qputenv("no_proxy", "127.0.0.1");
            Case c("proxied", "http://gallery.example/proxied/page.htm", true);
            c.before = {{"page.htm", previous(c.name)}};
            c.after = {{"page.htm", page}, {"page.htm1.jpg", pictureBytes("proxied")}};
            cases << c;
        }

        good();
        fault("refused", HttpServer::refusedUrl("/refused/page.htm"));
        good();
        fault("unresolvable", "http://kavo-fault.invalid/page.htm");
        server.status("/not_found/page.htm", 404, "<html>gone</html>");
        fault("not_found", server.url("/not_found/page.htm"));
        server.status("/server_error/page.htm", 500, "<html>broken</html>");
        fault("server_error", server.url("/server_error/page.htm"));
        good();
        server.redirect("/loop/page.htm", server.url("/loop/page.htm"));
        fault("redirect_loop", server.url("/loop/page.htm"));
        server.stall("/stall_headers/page.htm");
        fault("stall_before_headers", server.url("/stall_headers/page.htm"));
        good();
        server.route("/stall_body/page.htm", HttpRoute(faults::bigPage(200000)).stallAt(70000));
        fault("stall_mid_body", server.url("/stall_body/page.htm"));
        // Large enough to leave memory for a temporary file on the way.
        server.route("/cut/page.htm", HttpRoute(faults::bigPage(6 << 20)).cutAt(5 << 20));
        fault("cut_mid_body", server.url("/cut/page.htm"));
        server.route("/long_length/page.htm", HttpRoute(faults::bigPage(1000))
                                                  .withoutContentLength()
                                                  .withHeader("Content-Length: 5000"));
        fault("length_larger_than_body", server.url("/long_length/page.htm"));
        server.route(
            "/bad_length/page.htm",
            HttpRoute(pageLinking({})).withoutContentLength().withHeader("Content-Length: 12ab"));
        fault("length_not_a_number", server.url("/bad_length/page.htm"));
        good();
        {
            // The page arrives, its second picture is missing: the transfer
            // fails there, the first picture is saved, the third is not fetched,
            // and the second's copy from an earlier round stays.
            const QByteArray page = pageLinking({"a.jpg", "missing.jpg", "c.jpg"});
            server.serve("/picture_missing/page.htm", page);
            server.serve("/picture_missing/a.jpg", pictureBytes("a"), "image/jpeg");
            server.serve("/picture_missing/c.jpg", pictureBytes("c"), "image/jpeg");
            Case c("picture_missing", server.url("/picture_missing/page.htm"), false);
            c.before = {{"page.htm", previous(c.name)}, {"page.htm2.jpg", previous("picture")}};
            c.after = {{"page.htm", page},
                       {"page.htm1.jpg", pictureBytes("a")},
                       {"page.htm2.jpg", previous("picture")}};
            cases << c;
        }
        server.serve("/read_only/page.htm", pageLinking({}));
        fault("read_only_folder", server.url("/read_only/page.htm"));
        {
            server.serve("/folder_is_file/page.htm", pageLinking({}));
            Case c("folder_is_a_file", server.url("/folder_is_file/page.htm"), false);
            c.target = "C:\\rows\\folder_is_a_file\\plain.txt\\page.htm";
            c.before = c.after = {{"plain.txt", previous(c.name)}};
            cases << c;
        }
        fault("kept_copy_server_error", server.url("/server_error/page.htm"), 1);
        good(1);
        good(0, 12 << 20);

        const QString work = faults::freshSchedule();
        QVERIFY(QFileInfo::exists(work + "/Bdatos.mdb"));
        QList<faults::Row> rows;
        for (const Case& c : cases) {
            const QString target =
                c.target.isEmpty() ? "C:\\rows\\" + c.name + "\\page.htm" : c.target;
            rows.append({c.address, target, c.keep});
            const QString folder = platform::FileSystem::hostPath("C:\\rows\\" + c.name);
            QVERIFY(QDir().mkpath(folder));
            for (auto it = c.before.cbegin(); it != c.before.cend(); ++it)
                sandbox::writeBytes(folder + "/" + it.key(), it.value());
        }
        faults::insertRows(work, rows);
        const QStringList rowsBefore = faults::storedRows(work);
        const QString readOnly = platform::FileSystem::hostPath("C:\\rows\\read_only_folder");
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        const faults::Run run = faults::runOnce(work);
        QFile::setPermissions(
            readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(run.finished && !run.crashed, run.output.constData());
        QCOMPARE(run.exitCode, 1);

        // Every row once, in the schedule's order, with its outcome.
        const QList<faults::Outcome> outcomes = faults::logOutcomes(work);
        QStringList expected, logged;
        for (const Case& c : cases)
            expected << (c.ok ? "OK    " : "ERROR ") + c.address + "  (" + c.name + ")";
        for (qsizetype i = 0; i < outcomes.size(); ++i)
            logged << outcomes[i].result.leftJustified(6) + outcomes[i].address + "  (" +
                          (i < cases.size() ? cases[i].name : QString("extra line")) + ")";
        QCOMPARE(logged, expected);

        for (const Case& c : cases) {
            const QString folder = platform::FileSystem::hostPath("C:\\rows\\" + c.name);
            QStringList names = sandbox::entriesOf(folder);
            if (c.datedCopy) {
                static const QRegularExpression dated("^page\\d{8}\\.htm$");
                const QStringList copies = names.filter(dated);
                QVERIFY2(copies.size() == 1, qPrintable(c.name + ": " + names.join(", ")));
                QCOMPARE(sandbox::readBytes(folder + "/" + copies.first()),
                         pageLinking({QStringLiteral("pic.jpg")}));
                QVERIFY(sandbox::entriesOf(folder).contains(copies.first() + "1.jpg"));
                names.removeAll(copies.first());
                names.removeAll(copies.first() + "1.jpg");
            }
            QVERIFY2(names == c.after.keys(), qPrintable(c.name + ": " + names.join(", ")));
            for (auto it = c.after.cbegin(); it != c.after.cend(); ++it)
                QVERIFY2(sandbox::readBytes(folder + "/" + it.key()) == it.value(),
                         qPrintable(c.name + ": " + it.key()));
        }

        // The schedule is as it was, and the program left nothing behind in
        // its temporary folder.
        QCOMPARE(faults::storedRows(work), rowsBefore);
        QCOMPARE(sandbox::entriesOf(faults::tempDirOf(work)), QStringList());
        QCOMPARE(proxyServer->requests(), (QStringList{"http://gallery.example/proxied/page.htm",
                                                       "http://gallery.example/proxied/pic.jpg"}));
    }

    void cleanup() {
        qunsetenv("http_proxy");
        qunsetenv("no_proxy");
    }

private:
    std::unique_ptr<HttpServer> proxyServer;
};

KAVO_TEST_CORE_MAIN(TestFaultRound)
#include "tst_faultround.moc"
