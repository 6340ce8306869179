/*
 * Tests for platform::Inet, run against a local HttpServer whose routes are set up once in
 * initTestCase. The routes serve whole, chunked, slow, redirected, cut, stalled and failing
 * replies. Most tests issue a request with Execute, wait through runToEnd or a QTRY macro until a
 * Recorder has seen a final state, and then check the state sequence, the body read back through
 * GetChunk or ReadAvailable, the headers and the server's request log. Picture fetches go through
 * OpenURLs with a Pictures batch; that call waits for the batch and reports a failure by throwing
 * InetError. SpoolDir and openFilesUnder watch the temporary file that holds a body past
 * Inet::memoryLimit.
 */
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <stdexcept>

#include "platform/inet.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using platform::Inet;
using platform::InetError;

namespace {

QByteArray pattern(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // bounded(256) yields 0 to 255, so every byte value can occur and a body is not limited to
    // text.
    for (char& c : bytes) c = char(gen.bounded(256));
    return bytes;
}

// Every state reported by one control, in order: all of them, and codes
// without the 7s, which come as often as bytes happen to arrive. A 7 is
// misplaced unless it follows the 3 of a request that has not ended yet.
struct Recorder {
    // Every state in arrival order, 7s included; tests count the 7s here, for example to check
    // that at least one arrived.
    QList<int> all;
    // The states without the 7s; for one request this is the connecting state and then exactly one
    // final state, or only the error for an address that never connects.
    QList<int> codes;
    // Counts 7s reported when the last code is not a 3, such as after a final state or before any
    // connecting state.
    int misplaced = 0;
    explicit Recorder(Inet& inet) {
        // The context object is inet, so the connection ends when inet is destroyed.
        QObject::connect(&inet, &Inet::StateChanged, &inet, [this](int s) {
            all.append(s);
            if (s != Inet::icReceivingResponse)
                codes.append(s);
            else if (codes.isEmpty() || codes.last() != Inet::icConnecting)
                ++misplaced;
        });
    }
    // Counts finals over every request made on the control, so callers compare it with an earlier
    // value instead of with 1.
    int finals() const {
        return int(codes.count(Inet::icResponseCompleted) + codes.count(Inet::icError));
    }
};

// Points the temporary folder (TMPDIR) at a fresh folder while it lives.
class SpoolDir {
public:
    // old_ is read before TMPDIR is overwritten. A null old_ means the variable was not set, and
    // the destructor then removes it instead of setting it empty.
    SpoolDir() : old_(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir_.path())); }
    // The destructor body runs before dir_ is destroyed, so TMPDIR is restored while the folder
    // still exists and is removed afterwards.
    ~SpoolDir() {
        if (old_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_);
    }
    QString path() const { return dir_.path(); }

private:
    // A QTemporaryDir removes its folder and contents when destroyed, so each test starts with an
    // empty spool folder.
    QTemporaryDir dir_;
    QByteArray old_;
};

// Reads GetChunk until it returns an empty array. An exhausted body, a failed request or a size of
// 0 all end the loop at once, giving an empty result.
QByteArray readAllChunks(Inet& inet, int size = 1024) {
    QByteArray all;
    for (QByteArray c = inet.GetChunk(size); !c.isEmpty(); c = inet.GetChunk(size)) all += c;
    return all;
}

const QByteArray kPage = pattern(1500, 1);

// Pictures fetched through OpenURLs, each body kept whole in its place.
struct Pictures : platform::InetBatch {
    // Handed out by next() in list order; the index of an address is also the index of its body.
    QStringList addresses;
    // Sized to match addresses in the constructor, so write() can index by n without growing the
    // list.
    QList<QByteArray> bodies;
    // A test expects this to equal the number of addresses after OpenURLs returns normally.
    qsizetype whole = 0;  // done() so far
    explicit Pictures(QStringList list) : addresses(std::move(list)), bodies(addresses.size()) {}
    // Returns each address once, then nullopt for every later call, which tells the batch there is
    // nothing more.
    std::optional<QString> next() override {
        if (handedOut == addresses.size()) return std::nullopt;
        return addresses[handedOut++];
    }
    // Bytes of one picture may come in several calls; appending keeps them in order.
    void write(qint64 n, QByteArrayView bytes) override { bodies[n] += bytes; }
    void done(qint64 /*n*/) override { ++whole; }

private:
    // Declared after the public members but used only by next(); it counts the addresses already
    // handed out.
    qsizetype handedOut = 0;
};

// One picture fetched alone, as a batch of one: its body, or InetError.
QByteArray fetchAlone(Inet& inet, const QString& url) {
    // A one-address batch, so bodies[0] and whole == 1 describe that single picture.
    Pictures picture({url});
    inet.OpenURLs(picture, 1);
    // A logic_error, not an InetError: a test that expects InetError fails here if OpenURLs
    // returns normally without finishing the picture.
    if (picture.whole != 1) throw std::logic_error("the batch ended without its picture");
    return picture.bodies[0];
}

// Files this process holds open under dir (an unnamed temporary file too).
int openFilesUnder(const QString& dir) {
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each fd entry is a symbolic link; QDir::System lists it even when its target no longer
    // exists.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(dir + QLatin1Char('/'))) ++n;
    return n;
}

}  // namespace

// One server serves every test; routes added by one test stay for later ones, which is why
// redirectRules numbers its chains.
class TestInet : public QObject {
    Q_OBJECT
    HttpServer server;

    // Issues the request and waits until its final state has been reported.
    void runToEnd(Inet& inet, Recorder& rec, const QString& url) {
        // Remembering the count before the request lets runToEnd work on a control that already
        // finished earlier requests.
        const int before = rec.finals();
        inet.Execute(url, QStringLiteral("GET ") + url);
        // Waits up to 30 s while processing events. Failing here returns from the test, so later
        // checks see no half-finished request.
        QTRY_VERIFY_WITH_TIMEOUT(rec.finals() > before, 30000);
    }

private slots:
    void initTestCase() {
        // Content-Length is sent, the plain case the other routes are compared with.
        server.serve("/page", kPage);
        // No length: the body can only end when the connection closes.
        server.serveWithoutLength("/nolength", kPage);
        // A hand-built chunked body: one chunk of 5dc (1500) bytes holding kPage, then the
        // zero-size chunk that ends it.
        server.route("/chunked", HttpRoute("5dc\r\n" + kPage + "\r\n0\r\n\r\n")
                                     .withoutContentLength()
                                     .withHeader("Transfer-Encoding: chunked"));
        // The same body sent in 300-byte pieces, so it arrives over several reads.
        server.route("/slow", HttpRoute(kPage).inPieces(300, 30));
        server.redirect("/moved", "/page", 301);
        // The target is a full address from server.url, not a path, and it leads to the route
        // without a length.
        server.redirect("/found", server.url("/nolength"), 302);
        // /loop-a and /loop-b point at each other, so following them never ends on its own.
        server.redirect("/loop-a", "/loop-b");
        server.redirect("/loop-b", "/loop-a");
        server.status("/error", 500, "server error page");
        // Status 203 carries a normal body and must count as success.
        server.route("/other-source", HttpRoute(kPage).withStatus(203));
        server.status("/forbidden", 403, "forbidden page");
        // The connection closes after 700 of the 1500 bytes.
        server.route("/cut", HttpRoute(kPage).cutAt(700));
        // Claims 5000 bytes but sends only the 5 of "short", then ends.
        server.route("/long-length",
                     HttpRoute("short").withoutContentLength().withHeader("Content-Length: 5000"));
        // Sends 700 bytes and then nothing; only the inactivity timeout can end the request.
        server.route("/stall-body", HttpRoute(kPage).stallAt(700));
        // Accepts the request and never sends headers.
        server.stall("/stall-head");
    }

    // Runs before each test function and each data row, so requests() lists only what that row
    // fetched.
    void init() { server.clearRequests(); }

    // One request, from Execute to its one final state: what arrives and what is fetched.
    void finalState_data() {
        QTest::addColumn<QString>("url");
        // Seconds of inactivity allowed; the stall rows use 1 so that they fail quickly.
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("final");
        QTest::addColumn<QByteArray>("body");
        // Paths the server logs, in order. Rows that never reach this server expect none.
        QTest::addColumn<QStringList>("fetched");
        const int ok = Inet::icResponseCompleted;
        const int err = Inet::icError;
        const QStringList none;
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        row("with Content-Length")
            << server.url("/page") << 30 << ok << kPage << QStringList{"/page"};
        row("without Content-Length")
            << server.url("/nolength") << 30 << ok << kPage << QStringList{"/nolength"};
        row("chunked") << server.url("/chunked") << 30 << ok << kPage << QStringList{"/chunked"};
        row("body in slow pieces")
            << server.url("/slow") << 30 << ok << kPage << QStringList{"/slow"};
        row("203 is the page") << server.url("/other-source") << 30 << ok << kPage
                               << QStringList{"/other-source"};
        row("301 followed") << server.url("/moved") << 30 << ok << kPage
                            << QStringList{"/moved", "/page"};
        row("302 to a full address followed")
            << server.url("/found") << 30 << ok << kPage << QStringList{"/found", "/nolength"};
        row("404 unknown path") << server.url("/missing") << 30 << err << QByteArray()
                                << QStringList{"/missing"};
        row("403") << server.url("/forbidden") << 30 << err << QByteArray()
                   << QStringList{"/forbidden"};
        row("500") << server.url("/error") << 30 << err << QByteArray() << QStringList{"/error"};
        // The loop row leaves this empty because finalState checks its log separately.
        row("redirect loop") << server.url("/loop-a") << 30 << err << QByteArray()
                             << QStringList();  // fetched list checked below: both, many times
        row("connection cut mid-body")
            << server.url("/cut") << 30 << err << QByteArray() << QStringList{"/cut"};
        row("Content-Length longer than the body") << server.url("/long-length") << 30 << err
                                                   << QByteArray() << QStringList{"/long-length"};
        // With a timeout of 1 s the stall ends in an error well inside the 30 s wait.
        row("stall before headers")
            << server.url("/stall-head") << 1 << err << QByteArray() << QStringList{"/stall-head"};
        row("stall mid-body") << server.url("/stall-body") << 1 << err << QByteArray()
                              << QStringList{"/stall-body"};
        // A port where nothing listens, so the connection is refused and the server logs nothing.
        row("refused connection") << HttpServer::refusedUrl("/page") << 30 << err << QByteArray()
                                  << none;
        // .invalid is reserved for names that never resolve; these rows also check a bare name, a
        // subdomain, upper case and a trailing dot.
        row("host invalid") << "http://invalid" << 30 << err << QByteArray() << none;
        row("name under .invalid")
            << "http://x.invalid/page.htm" << 30 << err << QByteArray() << none;
        row("name under .INVALID.")
            << "http://www.X.INVALID./" << 30 << err << QByteArray() << none;
    }
    void finalState() {
        QFETCH(QString, url);
        QFETCH(int, timeout);
        QFETCH(int, final);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, fetched);
        Inet inet;
        inet.setTimeoutSeconds(timeout);
        Recorder rec(inet);

        inet.Execute(url, QStringLiteral("GET ") + url);
        // States must come later from the event loop, never from inside Execute, even for an
        // address that fails at once.
        QVERIFY2(rec.codes.isEmpty(), "a state was reported from inside Execute");
        // Execute keeps the address it was given in the URL member.
        QCOMPARE(inet.URL, url);
        QTRY_VERIFY_WITH_TIMEOUT(rec.finals() == 1, 30000);

        QCOMPARE(rec.codes.last(), final);
        // Addresses under .invalid end in a lone error with no connecting state. Every other row
        // expects the connecting state followed by its final state.
        if (url.contains(QLatin1String("invalid"), Qt::CaseInsensitive))
            QCOMPARE(rec.codes, QList<int>{Inet::icError});  // at once, never connecting
        else
            QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, final}));
        QCOMPARE(rec.misplaced, 0);
        QCOMPARE(inet.StillExecuting(), false);
        // errorText is empty exactly when the request completed.
        QCOMPARE(inet.errorText().isEmpty(), final == Inet::icResponseCompleted);
        // A failed request has no body to read: an error page never passes as the page.
        QCOMPARE(readAllChunks(inet), body);

        // The loop is followed more than twice before the request fails, and both paths show up in
        // the log, in any order and any number of times.
        if (QTest::currentDataTag() == QByteArray("redirect loop")) {
            const QStringList log = server.requests();
            QVERIFY(log.size() > 2);
            QCOMPARE(QSet<QString>(log.begin(), log.end()), (QSet<QString>{"/loop-a", "/loop-b"}));
        } else {
            QCOMPARE(server.requests(), fetched);
        }
    }

    void chunksComeInTheRequestedSizes() {
        Inet inet;
        Recorder rec(inet);
        // A fresh control, so rec.codes holds only this request's states.
        runToEnd(inet, rec, server.url("/page"));
        QCOMPARE(rec.codes.last(), int(Inet::icResponseCompleted));
        const QByteArray first = inet.GetChunk(1024);
        const QByteArray second = inet.GetChunk(1024);
        // 1500 bytes read in 1024-byte chunks: 1024 first, then the remaining 476.
        QCOMPARE(first.size(), 1024);
        QCOMPARE(second.size(), 476);
        QCOMPARE(first + second, kPage);
        // Once the body is read, further calls keep returning empty, and a size of 0 returns empty
        // too.
        QCOMPARE(inet.GetChunk(1024), QByteArray());
        QCOMPARE(inet.GetChunk(1024), QByteArray());
        QCOMPARE(inet.GetChunk(0), QByteArray());
    }

    void headersAreFoundWhateverTheirCase_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("Content-length") << "/page"
                                        << "Content-length"
                                        << "1500";
        QTest::newRow("CONTENT-LENGTH") << "/page"
                                        << "CONTENT-LENGTH"
                                        << "1500";
        QTest::newRow("content-type") << "/page"
                                      << "content-type"
                                      << "text/html";
        // A header that was not sent reads as an empty string, not as an error.
        QTest::newRow("absent header") << "/page"
                                       << "X-Absent"
                                       << "";
        QTest::newRow("no Content-Length sent") << "/nolength"
                                                << "Content-length"
                                                << "";
        // After a redirect the headers are those of the final response, not of the 301.
        QTest::newRow("headers of the redirect's target") << "/moved"
                                                          << "Content-Length"
                                                          << "1500";
    }
    // The stored header name's case must not matter; the rows ask for Content-Length in three
    // different spellings.
    void headersAreFoundWhateverTheirCase() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, value);
        Inet inet;
        Recorder rec(inet);
        runToEnd(inet, rec, server.url(path));
        QCOMPARE(rec.codes.last(), int(Inet::icResponseCompleted));
        QCOMPARE(inet.GetHeader(name), value);
    }

    // A Content-Length that is no number at all is a malformed reply.
    void contentLengthThatIsNoNumberIsAnError() {
        // A server of its own, so this odd route never reaches the shared server.
        HttpServer local;
        local.route("/odd",
                    HttpRoute("abc").withoutContentLength().withHeader("Content-Length: abc"));
        Inet inet;
        Recorder rec(inet);
        runToEnd(inet, rec, local.url("/odd"));
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icError}));
        // The body "abc" arrived, but an error leaves nothing to read.
        QCOMPARE(readAllChunks(inet), QByteArray());
    }

    // Replies that are not whole and well formed never pass as the page: the
    // request ends in an error, nothing is there to read, and a picture fetch
    // of it fails.
    // A cut chunked body is checked many times, so that no race between the
    // close and the last bytes can let one through.
    void brokenRepliesAreErrors_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("times");
        // brokenReplies comes from the test support code and yields name and route pairs built
        // around kPage.
        for (const auto& [name, route] : brokenReplies(kPage)) {
            // Each name becomes a path of its own, with spaces turned into dashes.
            const QString path = "/broken/" + QString::fromLatin1(name).replace(' ', '-');
            server.route(path, route);
            // Only the cut chunked body is run 100 times; every other row runs once.
            QTest::newRow(name.constData()) << path << (name == "no closing chunk" ? 100 : 1);
        }
    }
    void brokenRepliesAreErrors() {
        QFETCH(QString, path);
        QFETCH(int, times);
        Inet inet;
        Recorder rec(inet);
        for (int i = 0; i < times; ++i) {
            // Only the states added by this round are compared, since the control is reused across
            // rounds.
            const QList<int> before = rec.codes;
            runToEnd(inet, rec, server.url(path));
            QCOMPARE(rec.codes.mid(before.size()), (QList<int>{Inet::icConnecting, Inet::icError}));
            QVERIFY(!inet.errorText().isEmpty());
            QCOMPARE(readAllChunks(inet), QByteArray());
        }
        QCOMPARE(rec.misplaced, 0);
        // A separate control for the picture fetches, so those checks do not depend on the earlier
        // requests on inet.
        Inet picture;
        for (int i = 0; i < times; ++i)
            QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(picture, server.url(path)));
    }

    // A redirect to a server that takes the connection and never answers
    // ends at the inactivity limit, for the page and for a picture alike.
    void redirectToASilentServerEndsAtTheTimeout() {
        // A server that takes the connection and never answers.
        SilentServer silent;
        server.redirect("/to-silent", silent.url("/page.htm"));
        Inet inet;
        inet.setTimeoutSeconds(1);
        Recorder rec(inet);
        runToEnd(inet, rec, server.url("/to-silent"));
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icError}));
        // The error text names the missing data, telling a timeout apart from other failures.
        QVERIFY2(inet.errorText().contains("no data"), qPrintable(inet.errorText()));
        // The picture fails the same way through the redirect and when addressed directly.
        QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(inet, server.url("/to-silent")));
        QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(inet, silent.url("/a.jpg")));
    }

    // A body that keeps trickling in stays alive past the limit.
    void aTricklingBodyOutlivesTheTimeout() {
        // 30 pieces of one byte each. The request outlasts the 1 s limit as a whole, yet it never
        // goes 1 s without data.
        server.route("/trickle", HttpRoute(kPage.left(30)).inPieces(1, 100));  // about 3 s
        Inet inet;
        inet.setTimeoutSeconds(1);
        Recorder rec(inet);
        runToEnd(inet, rec, server.url("/trickle"));
        // The error text is printed if the request fails, to show why it ended.
        QVERIFY2(rec.codes.last() == Inet::icResponseCompleted, qPrintable(inet.errorText()));
        QCOMPARE(readAllChunks(inet), kPage.left(30));
    }

    void redirectRules_data() {
        QTest::addColumn<int>("hops");
        // A full address, a relative one, or another scheme.
        QTest::addColumn<QString>("last");  // where the last hop points
        QTest::addColumn<bool>("ok");
        // 20 hops followed and 21 refused marks the limit exactly.
        QTest::newRow("20 redirects followed") << 20 << server.url("/page") << true;
        QTest::newRow("21 redirects refused") << 21 << server.url("/page") << false;
        QTest::newRow("to ftp refused") << 1 << QStringLiteral("ftp://127.0.0.1/page") << false;
        QTest::newRow("to file refused") << 1 << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("relative, with a query") << 1 << QStringLiteral("page?x=1") << true;
        QTest::newRow("to a name under .invalid") << 1 << QStringLiteral("http://x.invalid/")
                                                  << false;
    }
    void redirectRules() {
        QFETCH(int, hops);
        QFETCH(QString, last);
        QFETCH(bool, ok);
        // Static, so every row builds its chain under new paths; routes stay on the shared server
        // from row to row.
        static int chains = 0;
        const QString chain = "/chain" + QString::number(++chains) + "-";
        for (int i = 0; i < hops; ++i) {
            const QString next =
                i + 1 < hops ? server.url(chain + QString::number(i + 1)) : last;
            // Even hops answer 302 and odd hops 307, so both redirect kinds are followed within
            // one chain.
            server.redirect(chain + QString::number(i), next, i % 2 ? 307 : 302);
        }
        Inet inet;
        Recorder rec(inet);
        runToEnd(inet, rec, server.url(chain + "0"));
        QCOMPARE(rec.codes.last(), ok ? int(Inet::icResponseCompleted) : int(Inet::icError));
        // A refused redirect leaves no body, the same as any other error.
        QCOMPARE(readAllChunks(inet), ok ? kPage : QByteArray());
    }

    // The page and its pictures go over one kept-alive connection.
    void thePageAndItsPicturesShareAConnection() {
        HttpServer local;
        // The local server keeps connections open, so it can count how many were used.
        local.keepConnectionsAlive(true);
        local.serve("/g/page.htm", kPage);
        for (const char* name : {"/g/1.jpg", "/g/2.jpg", "/g/3.jpg"})
            local.serve(name, pattern(40000, 3), "image/jpeg");
        Inet page, pictures;
        Recorder rec(page);
        runToEnd(page, rec, local.url("/g/page.htm"));
        QCOMPARE(readAllChunks(page), kPage);
        Pictures batch({local.url("/g/1.jpg"), local.url("/g/2.jpg"), local.url("/g/3.jpg")});
        pictures.OpenURLs(batch, 1);
        QCOMPARE(batch.whole, 3);
        for (const QByteArray& picture : batch.bodies) QCOMPARE(picture, pattern(40000, 3));
        // One page request and three pictures, over one connection.
        QCOMPARE(local.requests().size(), 4);
        QCOMPARE(local.connections(), 1);
    }

    // The usual proxy variables: a host that does not resolve here is served
    // through a loopback proxy, unless no_proxy names it.
    void proxyFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("noProxy");
        QTest::addColumn<bool>("throughProxy");
        QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << true;
        QTest::newRow("all_proxy") << QByteArray("all_proxy") << QByteArray() << true;
        QTest::newRow("no_proxy names the host")
            << QByteArray("http_proxy") << QByteArray("gallery.example") << false;
    }
    void proxyFromTheEnvironment() {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, noProxy);
        QFETCH(bool, throughProxy);
        HttpServer proxy;
        // The route is keyed by the absolute address, which a client sends only when it talks to a
        // proxy.
        proxy.serve("http://gallery.example/g/page.htm", kPage);
        const QByteArray proxyAddress = "http://127.0.0.1:" + QByteArray::number(proxy.port());
        // The variable names the loopback proxy; for the no_proxy row it also lists the requested
        // host.
        qputenv(variable, proxyAddress);
        if (!noProxy.isEmpty()) qputenv("no_proxy", noProxy);
        // Clears both variables when the test leaves, whether its checks pass or fail.
        const auto restore = qScopeGuard([&] {
            qunsetenv(variable);
            qunsetenv("no_proxy");
        });
        Inet inet;
        inet.setTimeoutSeconds(5);
        Recorder rec(inet);
        runToEnd(inet, rec, "http://gallery.example/g/page.htm");
        if (throughProxy) {
            QVERIFY2(rec.codes.last() == Inet::icResponseCompleted, qPrintable(inet.errorText()));
            QCOMPARE(readAllChunks(inet), kPage);
            // The proxy log shows the full address, so the request went through the proxy.
            QCOMPARE(proxy.requests(), QStringList{"http://gallery.example/g/page.htm"});
        } else {
            // Going direct, gallery.example does not resolve here, so the request fails and the
            // proxy sees nothing.
            QCOMPARE(rec.codes.last(), int(Inet::icError));
            QVERIFY(proxy.requests().isEmpty());
        }
    }

    // A body past the memory limit goes through a temporary file and comes
    // back byte for byte; the file is gone once the body has been read.
    void largeBodyIsSpooledAndReadBackIntact() {
        SpoolDir tmp;
        // 1 MiB and 123 bytes past memoryLimit, so the spool file must be used and its size is not
        // a round number.
        const QByteArray big = pattern(Inet::memoryLimit + 1024 * 1024 + 123, 7);
        server.serve("/big", big, "application/octet-stream");
        Inet inet;
        Recorder rec(inet);
        runToEnd(inet, rec, server.url("/big"));
        QCOMPARE(rec.codes.last(), int(Inet::icResponseCompleted));
        // After completion exactly one spool file is still open, holding the unread body.
        QCOMPARE(openFilesUnder(tmp.path()), 1);
        // QVERIFY with == rather than QCOMPARE keeps a mismatch from printing megabytes of bytes.
        QVERIFY(readAllChunks(inet) == big);
        // Reading to the end closes the spool file.
        QCOMPARE(openFilesUnder(tmp.path()), 0);
    }

    // The body leaves the network buffers while it arrives, not at the end:
    // a transfer stalled past the memory limit already has its spool file.
    // Cancel gives the file back.
    void bodyIsTakenAsItArrives() {
        SpoolDir tmp;
        const QByteArray big = pattern(Inet::memoryLimit + 2 * 1024 * 1024, 8);
        // The route stops sending 1 MiB past memoryLimit, so the transfer pauses while it is still
        // running with more than the limit received.
        server.route("/big-stall", HttpRoute(big).stallAt(Inet::memoryLimit + 1024 * 1024));
        Inet inet;
        inet.Execute(server.url("/big-stall"), "GET " + server.url("/big-stall"));
        // The file appears while the request is still running, so the body is taken from the
        // network as it arrives.
        QTRY_COMPARE_WITH_TIMEOUT(openFilesUnder(tmp.path()), 1, 30000);
        QVERIFY(inet.StillExecuting());
        inet.Cancel();
        // Checked at once, without waiting: Cancel closes the file immediately.
        QCOMPARE(openFilesUnder(tmp.path()), 0);
    }

    // A reader that takes the body while it arrives: every 7 finds bytes
    // waiting (one 7 at a time), the 7s come between the 3 and the 12, and
    // the bytes taken early followed by the chunks read after the 12 are the
    // body exactly. A reader that takes less than comes makes the rest go to
    // the temporary file, and gets it back from there in order.
    void bodyReadWhileItArrives_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<int>("pieceSize");
        // Use qint64 max to take everything that is waiting.
        QTest::addColumn<qint64>("takePerNotice");  // bytes taken at each 7
        QTest::addColumn<bool>("catchUpAfterSpool");
        QTest::addColumn<bool>("spools");
        // 2 MiB and 77 bytes past memoryLimit, so spooling is needed even if the reader keeps up
        // for a while.
        const QByteArray big = pattern(Inet::memoryLimit + 2 * 1024 * 1024 + 77, 9);
        const qint64 all = std::numeric_limits<qint64>::max();
        QTest::newRow("in memory, with Content-Length")
            << kPage << true << 300 << all << false << false;
        QTest::newRow("in memory, without Content-Length")
            << kPage << false << 300 << all << false << false;
        // Takes 100 bytes from each 300-byte piece. The body stays small enough for memory, so the
        // rest waits there instead of in a file.
        QTest::newRow("in memory, taken in small reads")
            << kPage << true << 300 << qint64(100) << false << false;
        // 512 KiB pieces read 64 KiB at a time: the reader falls behind, and what it leaves goes
        // to the spool file.
        QTest::newRow("spooled, with Content-Length")
            << big << true << 512 * 1024 << qint64(64 * 1024) << false << true;
        QTest::newRow("spooled, without Content-Length")
            << big << false << 512 * 1024 << qint64(64 * 1024) << false << true;
        // Reads only 64 KiB per notice until a spool file shows up, then takes everything.
        QTest::newRow("spooled, then caught up")
            << big << true << 512 * 1024 << qint64(64 * 1024) << true << true;
    }
    void bodyReadWhileItArrives() {
        QFETCH(QByteArray, body);
        QFETCH(bool, withLength);
        QFETCH(int, pieceSize);
        QFETCH(qint64, takePerNotice);
        QFETCH(bool, catchUpAfterSpool);
        QFETCH(bool, spools);
        SpoolDir tmp;
        HttpRoute route(body);
        route.contentType = "application/octet-stream";
        if (!withLength) route.withoutContentLength();
        // Pieces of pieceSize bytes, so several 7s are reported during one request.
        server.route("/arriving", route.inPieces(pieceSize, 20));

        Inet inet;
        Recorder rec(inet);
        QByteArray early;
        int emptyNotices = 0;
        bool spoolSeen = false;
        bool caughtUp = false;
        connect(&inet, &Inet::StateChanged, this, [&](int s) {
            if (s != Inet::icReceivingResponse) return;
            // Latched: once a spool file has been seen, later notices count as spooled even after
            // the file is closed.
            spoolSeen = spoolSeen || openFilesUnder(tmp.path()) > 0;
            // After a spool is seen, a catching-up row asks for everything; any other row keeps
            // its fixed take.
            qint64 max =
                spoolSeen && catchUpAfterSpool ? std::numeric_limits<qint64>::max() : takePerNotice;
            if (spoolSeen && catchUpAfterSpool) caughtUp = true;
            const QByteArray bytes = inet.ReadAvailable(max);
            if (bytes.isEmpty()) ++emptyNotices;
            // ReadAvailable never returns more than it was asked for.
            QVERIFY(bytes.size() <= max);
            early += bytes;
        });
        runToEnd(inet, rec, server.url("/arriving"));

        // The 7s are in rec.all only; codes must still be exactly connecting and completed.
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icResponseCompleted}));
        QCOMPARE(rec.misplaced, 0);
        QVERIFY(rec.all.count(Inet::icReceivingResponse) >= 1);
        QCOMPARE(emptyNotices, 0);
        QVERIFY(!early.isEmpty());
        // Only the big rows spool; the memory rows must never open a file.
        QCOMPARE(spoolSeen, spools);
        if (catchUpAfterSpool) {
            QVERIFY(caughtUp);
            // Caught up, the file went; what came later waited in memory.
            QCOMPARE(openFilesUnder(tmp.path()), 0);
        }
        const QByteArray rest = readAllChunks(inet, 4096);
        // Nothing is lost or duplicated between the early reads and the chunks read afterwards.
        QCOMPARE(early.size() + rest.size(), body.size());
        QVERIFY(early + rest == body);
        QCOMPARE(openFilesUnder(tmp.path()), 0);
        // Once everything is read, ReadAvailable also finds nothing.
        QCOMPARE(inet.ReadAvailable(1024), QByteArray());
    }

    // ReadAvailable never waits: with nothing new it is empty while the request
    // still runs, and a failed request leaves nothing to read.
    void readAvailableDoesNotWait() {
        Inet inet;
        // The 1 s limit ends the stall in an error soon after the first 700 bytes.
        inet.setTimeoutSeconds(1);
        Recorder rec(inet);
        QByteArray early;
        connect(&inet, &Inet::StateChanged, this, [&](int s) {
            if (s == Inet::icReceivingResponse) early += inet.ReadAvailable(1 << 20);
        });
        inet.Execute(server.url("/stall-body"), "GET " + server.url("/stall-body"));
        // Right after Execute nothing has arrived, and the call returns empty instead of waiting.
        QCOMPARE(inet.ReadAvailable(1024), QByteArray());
        // The handler takes everything that arrives, so early grows to exactly the 700 bytes sent
        // before the stall.
        QTRY_COMPARE_WITH_TIMEOUT(early.size(), 700, 30000);
        QVERIFY(early == kPage.left(700));
        QVERIFY(inet.StillExecuting());
        // While stalled there is nothing new, and the call returns at once with an empty result.
        QCOMPARE(inet.ReadAvailable(1024), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(rec.finals() == 1, 30000);
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icError}));
        QCOMPARE(rec.misplaced, 0);
        QCOMPARE(inet.ReadAvailable(1024), QByteArray());
        // After the error neither read returns the 700 bytes already taken, or any others.
        QCOMPARE(inet.GetChunk(1024), QByteArray());
    }

    void aRequestIssuedFromTheFinalHandlerRuns() {
        // The scheduler walks its rows this way: the handler of one request's
        // end issues the next request on the same control.
        Inet inet;
        QList<int> codes;
        QByteArray body;
        connect(&inet, &Inet::StateChanged, this, [&](int s) {
            if (s == Inet::icReceivingResponse) return;  // left to the final handler
            codes.append(s);
            // Each error issues another invalid request from inside the handler, so the control
            // must accept an Execute while it reports a final state.
            if (s == Inet::icError) inet.Execute("http://invalid", "GET http://invalid");
            // On the second error the page is issued too. That Execute replaces the invalid
            // request issued just above it, so no third error is reported.
            if (codes.count(Inet::icError) == 2 && s == Inet::icError)
                inet.Execute(server.url("/page"), "GET " + server.url("/page"));
            if (s == Inet::icResponseCompleted) body = readAllChunks(inet);
        });
        inet.Execute("http://invalid", "GET http://invalid");
        QTRY_VERIFY_WITH_TIMEOUT(codes.contains(Inet::icResponseCompleted), 30000);
        // Two invalid requests each end in one final state, and the page then reports connecting
        // and completed; no state of the replaced request appears.
        QCOMPARE(codes, (QList<int>{11, 11, 3, 12}));
        QCOMPARE(body, kPage);
    }

    void addressForms_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("property");
        const QString page = server.url("/page");
        // An address with no scheme; it must be fetched as http.
        const QString bare = QStringLiteral("127.0.0.1:%1/page").arg(server.port());
        QTest::newRow("address and operation") << page << "GET " + page << "";
        QTest::newRow("no scheme: http") << bare << "GET " + bare << "";
        // The address is taken from the text after GET when the url argument is empty.
        QTest::newRow("address only in the operation") << ""
                                                       << "GET " + page << "";
        // With both empty of an address, the URL member set before Execute supplies it.
        QTest::newRow("address only in URL") << ""
                                             << "GET" << page;
        // Blanks around the address are ignored, and the operation is matched without regard to
        // case.
        QTest::newRow("lower-case get, blanks around") << "  " + page + " "
                                                       << " get "
                                                       << "";
    }
    void addressForms() {
        QFETCH(QString, url);
        QFETCH(QString, operation);
        QFETCH(QString, property);
        Inet inet;
        // Set before Execute; the last row of the data relies on it.
        inet.URL = property;
        Recorder rec(inet);
        inet.Execute(url, operation);
        QTRY_VERIFY_WITH_TIMEOUT(rec.finals() == 1, 30000);
        QCOMPARE(rec.codes.last(), int(Inet::icResponseCompleted));
        QCOMPARE(readAllChunks(inet), kPage);
        QCOMPARE(server.requests(), QStringList{"/page"});
    }

    void executeRefusesWhatCannotBeIssued_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("operation");
        QTest::newRow("no address") << ""
                                    << "GET ";
        QTest::newRow("blank address") << "   "
                                       << "GET";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x"
                             << "GET ftp://127.0.0.1/x";
        QTest::newRow("no host") << "http:///x"
                                 << "GET http:///x";
        // Where nothing listens: port 80 of this machine may have a server.
        const QString closed = HttpServer::refusedUrl("/");
        // Only GET may be issued; PUT must be refused before anything is sent.
        QTest::newRow("another operation") << closed << "PUT " + closed;
    }
    void executeRefusesWhatCannotBeIssued() {
        QFETCH(QString, url);
        QFETCH(QString, operation);
        Inet inet;
        Recorder rec(inet);
        // Refused requests throw from Execute itself instead of reporting an error state.
        QVERIFY_THROWS_EXCEPTION(InetError, inet.Execute(url, operation));
        // fetchAlone throws InetError for the same address, since OpenURLs refuses it too.
        QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(inet, url));
        // Nothing was issued, so nothing is reported: a request issued now is the only one.
        runToEnd(inet, rec, server.url("/page"));
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icResponseCompleted}));
        // Only /page is logged, so none of the refused requests reached the server.
        QCOMPARE(server.requests(), QStringList{"/page"});
    }

    // Pictures follow the rules of a request too: a redirect is followed, a
    // body without Content-Length is whole at the close. A batch reports no
    // states.
    void picturesComeWhole() {
        Inet inet;
        Recorder rec(inet);
        Pictures batch({server.url("/page"), server.url("/moved"), server.url("/nolength")});
        inet.OpenURLs(batch, 1);
        QCOMPARE(batch.whole, 3);
        QCOMPARE(batch.bodies, (QList<QByteArray>{kPage, kPage, kPage}));
        // The log shows /moved followed by /page, so the redirect was followed inside the batch.
        QCOMPARE(server.requests(), (QStringList{"/page", "/moved", "/page", "/nolength"}));
        // Delivers anything queued, so a state sent late by the batch would still show up in
        // rec.all.
        QCoreApplication::processEvents();
        QVERIFY2(rec.all.isEmpty(), "OpenURLs reports no states");
    }

    // A picture that is not whole and good fails its batch, a stall included.
    void aFailedPictureFailsTheBatch_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("404") << server.url("/missing");
        QTest::newRow("500") << server.url("/error");
        QTest::newRow("redirect loop") << server.url("/loop-a");
        QTest::newRow("stall before headers (timeout)") << server.url("/stall-head");
        QTest::newRow("stall mid-body (timeout)") << server.url("/stall-body");
        QTest::newRow("cut mid-body") << server.url("/cut");
        QTest::newRow("refused") << HttpServer::refusedUrl();
        QTest::newRow("invalid") << "http://pics.invalid/a.jpg";
    }
    void aFailedPictureFailsTheBatch() {
        QFETCH(QString, url);
        Inet inet;
        // The stall rows end after 1 s of silence instead of the default limit.
        inet.setTimeoutSeconds(1);
        QString why;
        try {
            fetchAlone(inet, url);
        } catch (const InetError& error) {
            // what() is an 8-bit string; an empty message would fail the check below even though
            // InetError was thrown.
            why = QString::fromLocal8Bit(error.what());
        }
        QVERIFY2(!why.isEmpty(), "the picture did not fail");
        // The control is usable again at once.
        QCOMPARE(fetchAlone(inet, server.url("/page")), kPage);
    }

    // While OpenURLs waits, timers keep running; one of them may cancel it.
    void openUrlsKeepsTimersRunningAndEndsOnCancel() {
        Inet inet;
        int ticks = 0;
        QTimer timer;
        // The timer fires only if OpenURLs processes events while it waits.
        connect(&timer, &QTimer::timeout, this, [&] {
            // The third tick cancels the fetch, which is stalled before headers and would
            // otherwise run until the timeout.
            if (++ticks == 3) inet.Cancel();
        });
        timer.start(20);
        QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(inet, server.url("/stall-head")));
        // Still 3: OpenURLs returned after the cancel, before the timer could fire again.
        QCOMPARE(ticks, 3);
        timer.stop();
        // After a cancel the same control fetches normally again.
        QCOMPARE(fetchAlone(inet, server.url("/page")), kPage);
    }

    // Used as MainWindow does: a picture fetched inside the page's completion handler.
    void openUrlsInsideAnotherControlsHandler() {
        Inet page;
        Inet picture;
        QByteArray got;
        bool handled = false;
        connect(&page, &Inet::StateChanged, this, [&](int s) {
            if (s != Inet::icResponseCompleted) return;
            // Waits for the picture inside the handler of the page's final state, on a second
            // control.
            got = fetchAlone(picture, server.url("/nolength"));
            handled = true;
        });
        page.Execute(server.url("/page"), "GET " + server.url("/page"));
        QTRY_VERIFY_WITH_TIMEOUT(handled, 30000);
        QCOMPARE(got, kPage);
        // The page's own body is still readable after the nested fetch returned.
        QCOMPARE(readAllChunks(page), kPage);
    }

    void cancelAbandonsTheRequestSilently_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("afterConnecting");
        QTest::newRow("stalled, before any state") << "/stall-head" << false;
        QTest::newRow("stalled, after connecting") << "/stall-head" << true;
        QTest::newRow("mid-body, after connecting") << "/stall-body" << true;
        QTest::newRow("invalid, before its error") << "" << false;
    }
    void cancelAbandonsTheRequestSilently() {
        QFETCH(QString, path);
        QFETCH(bool, afterConnecting);
        const QString url = path.isEmpty() ? QStringLiteral("http://invalid") : server.url(path);
        Inet inet;
        Recorder rec(inet);
        inet.Execute(url, "GET " + url);
        // The rows that cancel after connecting wait until the connecting state has been reported.
        if (afterConnecting) QTRY_COMPARE(rec.codes, QList<int>{Inet::icConnecting});
        inet.Cancel();
        QCOMPARE(inet.StillExecuting(), false);
        // A cancelled request leaves nothing to read.
        QCOMPARE(inet.GetChunk(1024), QByteArray());
        // The next request's states follow with nothing of the cancelled one between.
        const QList<int> before = rec.codes;
        const qsizetype allBefore = rec.all.size();
        runToEnd(inet, rec, server.url("/page"));
        // The first state after the cancel is the new request's connecting state, so no late 7 or
        // final of the cancelled request slipped in.
        QCOMPARE(rec.all.at(allBefore), int(Inet::icConnecting));
        QCOMPARE(rec.misplaced, 0);
        const QList<int> expected =
            before + QList<int>{Inet::icConnecting, Inet::icResponseCompleted};
        // The cancelled request added no final state to codes, only the new request did.
        QCOMPARE(rec.codes, expected);
        QCOMPARE(readAllChunks(inet), kPage);
    }

    void newExecuteReplacesTheRunningRequest() {
        Inet inet;
        Recorder rec(inet);
        inet.Execute(server.url("/stall-head"), "GET " + server.url("/stall-head"));
        // Waits until the stalled request has reached the server before replacing it.
        QTRY_COMPARE(server.requests(), QStringList{"/stall-head"});
        QCOMPARE(rec.codes, QList<int>{Inet::icConnecting});
        runToEnd(inet, rec, server.url("/page"));
        // The stalled request's connecting state, then the page's connecting and completed states;
        // the replaced request reports no final state.
        QCOMPARE(rec.codes, (QList<int>{3, 3, 12}));
        QCOMPARE(readAllChunks(inet), kPage);
        // Both requests reached the server; the first was left without an answer.
        QCOMPARE(server.requests(), (QStringList{"/stall-head", "/page"}));
    }

    void destroyedWhileRunningReportsNothing() {
        QList<int> codes;
        {
            Inet inet;
            connect(&inet, &Inet::StateChanged, this, [&](int s) { codes.append(s); });
            // The control is destroyed at the end of this block while /slow is still sending.
            inet.Execute(server.url("/slow"), "GET " + server.url("/slow"));
        }
        Inet other;
        Recorder rec(other);
        // Running another request gives the event loop time to deliver any report left over from
        // the destroyed control.
        runToEnd(other, rec, server.url("/page"));
        QVERIFY(codes.isEmpty());
    }

    void timeoutDefaultComesFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<int>("seconds");
        // Without the variable the default is 60 seconds.
        QTest::newRow("unset") << QByteArray() << 60;
        QTest::newRow("7") << QByteArray("7") << 7;
        // A value that is not a positive number falls back to 60, like an unset one.
        QTest::newRow("not a number") << QByteArray("soon") << 60;
        QTest::newRow("zero") << QByteArray("0") << 60;
        QTest::newRow("negative") << QByteArray("-5") << 60;
    }
    void timeoutDefaultComesFromTheEnvironment() {
        QFETCH(QByteArray, env);
        QFETCH(int, seconds);
        // The variable's previous value is restored at the end; null means it was unset.
        const QByteArray old = qgetenv("KAVO_TIMEOUT_SECONDS");
        if (env.isNull())
            qunsetenv("KAVO_TIMEOUT_SECONDS");
        else
            qputenv("KAVO_TIMEOUT_SECONDS", env);
        Inet inet;
        // Read when the control is constructed, which is why each row sets the variable first.
        QCOMPARE(inet.timeoutSeconds(), seconds);
        // An explicit setting overrides the value from the environment.
        inet.setTimeoutSeconds(3);
        QCOMPARE(inet.timeoutSeconds(), 3);
        if (old.isNull())
            qunsetenv("KAVO_TIMEOUT_SECONDS");
        else
            qputenv("KAVO_TIMEOUT_SECONDS", old);
    }

    void httpsVerifiesTheCertificate() {
        HttpServer secure(HttpServer::Https);
        secure.serve("/page", kPage);
        // Leads from https to the plain http server.
        secure.redirect("/to-http", server.url("/page"));
        Inet inet;
        Recorder rec(inet);

        // Not trusted: an error, and nothing is read from that server.
        runToEnd(inet, rec, secure.url("/page"));
        QCOMPARE(rec.codes, (QList<int>{Inet::icConnecting, Inet::icError}));
        QCOMPARE(readAllChunks(inet), QByteArray());
        QVERIFY_THROWS_EXCEPTION(InetError, fetchAlone(inet, secure.url("/page")));
        // The handshake failed, so neither request reached the server.
        QVERIFY(secure.requests().isEmpty());

        const auto trust = HttpServer::trustCertificate();

        // Trusted (a control made afterwards, as connections already made keep
        // the trust they were made with).
        Inet trusted;
        Recorder ok(trusted);
        runToEnd(trusted, ok, secure.url("/page"));
        QVERIFY2(ok.codes.last() == Inet::icResponseCompleted, qPrintable(trusted.errorText()));
        QCOMPARE(ok.codes, (QList<int>{Inet::icConnecting, Inet::icResponseCompleted}));
        // Looked up in lower case, while the server sends the header capitalised.
        QCOMPARE(trusted.GetHeader("content-length"), QStringLiteral("1500"));
        QCOMPARE(readAllChunks(trusted), kPage);
        // The picture path accepts the trusted certificate too.
        QCOMPARE(fetchAlone(trusted, secure.url("/page")), kPage);

        // From https to plain http is less safe: not followed.
        runToEnd(trusted, ok, secure.url("/to-http"));
        QCOMPARE(ok.codes.last(), int(Inet::icError));
        // Not even a request to the plain server was made.
        QVERIFY(server.requests().isEmpty());
        // The two trusted /page fetches and the refused redirect; the untrusted attempts are
        // missing from the log.
        QCOMPARE(secure.requests(), (QStringList{"/page", "/page", "/to-http"}));
    }
};

KAVO_TEST_CORE_MAIN(TestInet)
#include "tst_inet.moc"
