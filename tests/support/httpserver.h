#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>
#include <utility>

// A loopback HTTP/1.1 server for tests. It runs on a thread of its own, so it
// keeps answering while the GUI thread is blocked (a picture fetch waits in a
// nested event loop there). It listens on 127.0.0.1 at a free port from the
// constructor on and stops in the destructor, closing every connection, stalled
// ones included.
//
// Every response ends by closing its connection (unless keepConnectionsAlive). A path with no route
// gets a 404. Routes may be added or replaced at any time, from any thread; a request uses the
// route in force when it arrives. Paths are matched with their query
// ("/a?x=1"), then without it.
//
//     HttpServer server;
//     server.serve("/page.htm", html);
//     server.route("/slow", HttpRoute(bytes).inPieces(100, 50));
//     inet.Execute(server.url("/page.htm"), ...);
//     QCOMPARE(server.requests(), QStringList{"/page.htm"});

// One response. HttpRoute(body) gives "200 OK" with a Content-Length; the
// setters chain: HttpRoute(page).inPieces(100, 50), HttpRoute(page).cutAt(700).
struct HttpRoute {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html";
    bool contentLength = true;         // false: no Content-Length, the close ends the body
    QList<QByteArray> headers;         // extra "Name: value" lines, sent as given
    bool stallsBeforeHeaders = false;  // the request is read, never answered
    qint64 cutAfter = -1;              // >= 0: only this many body bytes are sent, then ...
    bool stallsAtCut = false;          // ... the connection stays open and silent (else closes)
    int pieceSize = 0;                 // > 0: the body goes in pieces of this size ...
    int pauseMs = 0;                   // ... each after a pause of this long
    int heldUntil = 0;                 // > 0: answered once this many held requests wait at once

    HttpRoute(const QByteArray& bytes = {}) : body(bytes) {}
    HttpRoute& withStatus(int code);
    HttpRoute& withContentType(const QByteArray& type);
    HttpRoute& withoutContentLength();
    HttpRoute& withHeader(const QByteArray& line);  // "Name: value"
    HttpRoute& stallBeforeHeaders();
    HttpRoute& cutAt(qint64 bytes);    // send this much of the body, then close
    HttpRoute& stallAt(qint64 bytes);  // send this much of the body, then go silent
    HttpRoute& inPieces(int size, int pauseMs);
    // The answer waits until requests of held routes are waiting this many
    // at once, then all that wait are answered: proof that a client has that
    // many requests on their way together.
    HttpRoute& holdUntil(int waiting);
};

class HttpServer {
public:
    enum Scheme { Http, Https };
    // Https serves with certificate() for 127.0.0.1, which no client trusts
    // until it is added to the client's CA certificates.
    explicit HttpServer(Scheme scheme = Http);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    quint16 port() const;
    QString url(const QString& path) const;  // "http://127.0.0.1:<port><path>"

    void route(const QString& path, const HttpRoute& response);
    void serve(const QString& path, const QByteArray& body,
               const QByteArray& contentType = "text/html");  // 200 with Content-Length
    void serveWithoutLength(const QString& path, const QByteArray& body);
    void status(const QString& path, int code, const QByteArray& body = {});
    void redirect(const QString& path, const QString& target, int code = 302);
    void stall(const QString& path);  // headers never come

    // Paths (with query) requested, in order. Qt's client now and then sends
    // a request whose body ends at the close (no Content-Length) a second
    // time; count such paths with removeDuplicates() or contains().
    QStringList requests() const;
    void clearRequests();

    // An address where every connection is refused: its port is held, bound
    // and never listening, by this process until it ends, so no other test
    // can take the port meanwhile.
    static QString refusedUrl(const QString& path = QStringLiteral("/"));
    // The self-signed certificate of the Https scheme (127.0.0.1 and localhost).
    static QSslCertificate certificate();
    // Makes requests issued from now on trust certificate() as well as the
    // system's certificates, until the returned guard is dropped.
    [[nodiscard]] static std::shared_ptr<void> trustCertificate();

    // Off by default: every reply closes its connection. On: a whole reply
    // with a Content-Length leaves it open for the next request.
    void keepConnectionsAlive(bool on);
    int connections() const;  // accepted so far
    // Requests being answered now: read, and their answer not yet sent whole.
    int inFlight() const;
    // The most requests that were being answered at one time: read, and
    // their answer not yet sent whole.
    int peakInFlight() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Pictures fetched side by side reach a server in no fixed order: the
// requests with each run of consecutive ".jpg" paths sorted, so a log and
// the list expected in page order compare equal when both are passed through.
QStringList withPictureRunsSorted(QStringList requests);

// Replies that break HTTP on purpose, each with its name: chunked bodies with
// a chunk size that is not hex, too large or negative, a chunked body without
// its closing chunk, 204, 205, and a 206 nobody asked for. None of them is a
// page; page is what the reply carries or pretends to.
QList<std::pair<QByteArray, HttpRoute>> brokenReplies(const QByteArray& page);

// A server that takes connections and never says a word: the handshake is
// done by the system, nobody ever reads the request.
class SilentServer {
public:
    SilentServer();
    QString url(const QString& path) const;

private:
    QTcpServer server_;
};
