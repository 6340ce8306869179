#include "support/httpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Self-signed, valid 2000-2199, for IP 127.0.0.1 and DNS localhost.
const char kCertificatePem[] = R"(-----BEGIN CERTIFICATE-----
MIIBWjCCAQGgAwIBAgIUFbJRN+otXqpwlzQsy6xJxuFYldAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTAwMDEwMTAwMDAwMFoYDzIxOTkxMjMx
MDAwMDAwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASlRbrc9F2NxGPwQ7oFLUO/AJYnDB5pQRyYfJ/zXBHjhhLz4+anyL03
SEcx0mYvyf34xPlpEKzhPKuBT1/XfgZNoy8wLTAPBgNVHRMBAf8EBTADAQH/MBoG
A1UdEQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAKBggqhkjOPQQDAgNHADBEAiBMvb5D
aX1VLCerjnvVH44mud74BJ0wig4IzkrFhqZGHQIgeoz+d3kxt6SQeqLJ/qhdUpr2
E/FgIoUkvcRi4NBVHg0=
-----END CERTIFICATE-----
)";

const char kKeyPem[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgeh1h4G8HVARQWwe4
JbRwp2QtX813M66HijZUguGlup6hRANCAASlRbrc9F2NxGPwQ7oFLUO/AJYnDB5p
QRyYfJ/zXBHjhhLz4+anyL03SEcx0mYvyf34xPlpEKzhPKuBT1/XfgZN
-----END PRIVATE KEY-----
)";

constexpr qint64 kBlock = 64 * 1024;       // bytes handed to the socket at a time
constexpr qint64 kMaxQueued = 4 * kBlock;  // socket buffer kept below this
constexpr qsizetype kMaxRequestHead = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

namespace httpserver_impl {

class Connection;

// What the test's thread and the server's thread share.
struct Shared {
    HttpServer::Scheme scheme = HttpServer::Http;
    quint16 port = 0;
    std::atomic<bool> keepAlive = false;
    std::atomic<int> connections = 0;
    std::atomic<int> inFlight = 0;
    std::atomic<int> peakInFlight = 0;
    QList<Connection*> held;  // held requests waiting; the server's thread only
    QSemaphore listening;

    mutable QMutex mutex;  // guards routes and log, shared with the server thread
    QHash<QString, HttpRoute> routes;
    QStringList log;

    HttpRoute take(const QString& target) {
        QMutexLocker lock(&mutex);
        log.append(target);
        auto it = routes.constFind(target);
        if (it == routes.constEnd()) it = routes.constFind(target.section(QLatin1Char('?'), 0, 0));
        if (it != routes.constEnd()) return *it;
        return HttpRoute("not found").withStatus(404).withContentType("text/plain");
    }
};

// One accepted connection: reads one request head, answers it as its route
// says, then closes (or stays silent, for the stalls).
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, Shared* shared, QObject* parent)
        : QObject(parent), socket_(socket), shared_(shared) {
        ++shared_->connections;
        socket_->setParent(this);
        pause_.setSingleShot(true);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(&pause_, &QTimer::timeout, this, &Connection::sendPiece);
        onReadyRead();
    }

    ~Connection() override {
        shared_->held.removeAll(this);
        leaveFlight();
        pause_.stop();
        socket_->disconnect(this);
        socket_->abort();
    }

private:
    void onReadyRead() {
        if (answering_) {
            if (keepAlive_)
                rest_ += socket_->readAll();  // the next request, once this one is answered
            else
                socket_->readAll();  // nothing after the head matters
            return;
        }
        head_ += socket_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxRequestHead) socket_->abort();
            return;
        }
        answering_ = true;
        keepAlive_ = shared_->keepAlive;
        rest_ = head_.mid(end + 4);
        head_.truncate(end);
        const QList<QByteArray> requestLine = head_.left(head_.indexOf("\r\n")).split(' ');
        const QString target =
            requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QStringLiteral("/");
        route_ = shared_->take(target);
        const int now = ++shared_->inFlight;
        inFlight_ = true;
        for (int peak = shared_->peakInFlight;
             now > peak && !shared_->peakInFlight.compare_exchange_weak(peak, now);) {
        }
        if (route_.stallsBeforeHeaders) return;
        if (route_.heldUntil > 0) {
            shared_->held.append(this);
            if (shared_->held.size() < route_.heldUntil) return;
            const QList<Connection*> waiting = std::exchange(shared_->held, {});
            for (Connection* connection : waiting) connection->answer();
            return;
        }
        answer();
    }

    void leaveFlight() {
        if (inFlight_) --shared_->inFlight;
        inFlight_ = false;
    }

    void answer() {
        sendHead();
        limit_ = route_.body.size();
        if (route_.cutAfter >= 0) limit_ = qMin(limit_, route_.cutAfter);
        pump();
    }

    void sendHead() {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route_.status) + ' ' +
                          reasonPhrase(route_.status) + "\r\n";
        if (!route_.contentType.isEmpty()) head += "Content-Type: " + route_.contentType + "\r\n";
        if (route_.contentLength)
            head += "Content-Length: " + QByteArray::number(route_.body.size()) + "\r\n";
        for (const QByteArray& line : route_.headers) head += line + "\r\n";
        head += keepsOpen() ? "\r\n" : "Connection: close\r\n\r\n";
        socket_->write(head);
    }

    // Hands the body over a block at a time so a large body is not copied
    // into the socket whole; pieces go out on the pause timer instead.
    void pump() {
        if (!answering_ || ended_ || route_.stallsBeforeHeaders || shared_->held.contains(this))
            return;
        if (route_.pieceSize > 0) {
            if (sent_ >= limit_) {
                end();
            } else if (!pause_.isActive()) {
                pause_.start(route_.pauseMs);
            }
            return;
        }
        while (sent_ < limit_ && socket_->bytesToWrite() < kMaxQueued) {
            const qint64 n = qMin(kBlock, limit_ - sent_);
            socket_->write(route_.body.constData() + sent_, n);
            sent_ += n;
        }
        if (sent_ >= limit_) end();
    }

    void sendPiece() {
        const qint64 n = qMin<qint64>(route_.pieceSize, limit_ - sent_);
        socket_->write(route_.body.constData() + sent_, n);
        sent_ += n;
        socket_->flush();
        pump();
    }

    void end() {
        ended_ = true;
        leaveFlight();
        if (route_.cutAfter >= 0 && route_.stallsAtCut) {
            socket_->flush();  // the part before the stall must reach the client
            return;
        }
        if (keepsOpen()) {
            // Ready for the next request on this connection.
            head_ = std::move(rest_);
            rest_.clear();
            answering_ = ended_ = false;
            sent_ = limit_ = 0;
            onReadyRead();
            return;
        }
        socket_->disconnectFromHost();  // after what is queued has been written
    }

    // A whole reply with a length of its own may leave the connection open.
    bool keepsOpen() const {
        return keepAlive_ && route_.contentLength && route_.cutAfter < 0 && route_.pieceSize == 0;
    }

    QTcpSocket* socket_;
    Shared* shared_;
    QTimer pause_;
    QByteArray head_;
    QByteArray rest_;  // bytes after the head: the start of the next request
    HttpRoute route_;
    bool keepAlive_ = false;
    bool inFlight_ = false;
    bool answering_ = false;
    bool ended_ = false;
    qint64 sent_ = 0;
    qint64 limit_ = 0;
};

class Listener : public QObject {
public:
    explicit Listener(Shared* shared) : shared_(shared) {
        if (shared->scheme == HttpServer::Https) {
            auto* ssl = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(HttpServer::certificate());
            config.setPrivateKey(QSslKey(QByteArray(kKeyPem), QSsl::Ec));
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(config);
            server_ = ssl;
        } else {
            server_ = new QTcpServer(this);
        }
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                new Connection(socket, shared_, this);
        });
    }

    quint16 listen() {
        return server_->listen(QHostAddress::LocalHost, 0) ? server_->serverPort() : 0;
    }

private:
    Shared* shared_;
    QTcpServer* server_;
};

class ServerThread : public QThread {
public:
    explicit ServerThread(Shared* shared) : shared_(shared) {}

protected:
    void run() override {
        {
            Listener listener(shared_);
            shared_->port = listener.listen();
            shared_->listening.release();
            if (shared_->port != 0) exec();
        }  // connections, stalled ones too, close here on the server's own thread
    }

private:
    Shared* shared_;
};

}  // namespace httpserver_impl

HttpRoute& HttpRoute::withStatus(int code) {
    status = code;
    return *this;
}

HttpRoute& HttpRoute::withContentType(const QByteArray& type) {
    contentType = type;
    return *this;
}

HttpRoute& HttpRoute::withoutContentLength() {
    contentLength = false;
    return *this;
}

HttpRoute& HttpRoute::withHeader(const QByteArray& line) {
    headers.append(line);
    return *this;
}

HttpRoute& HttpRoute::stallBeforeHeaders() {
    stallsBeforeHeaders = true;
    return *this;
}

HttpRoute& HttpRoute::cutAt(qint64 bytes) {
    cutAfter = bytes;
    stallsAtCut = false;
    return *this;
}

HttpRoute& HttpRoute::stallAt(qint64 bytes) {
    cutAfter = bytes;
    stallsAtCut = true;
    return *this;
}

HttpRoute& HttpRoute::holdUntil(int waiting) {
    heldUntil = waiting;
    return *this;
}

HttpRoute& HttpRoute::inPieces(int size, int pause) {
    pieceSize = size;
    pauseMs = pause;
    return *this;
}

struct HttpServer::Private : httpserver_impl::Shared {
    httpserver_impl::ServerThread thread{this};
};

HttpServer::HttpServer(Scheme scheme) : d(new Private) {
    d->scheme = scheme;
    d->thread.setObjectName(QStringLiteral("HttpServer"));
    d->thread.start();
    d->listening.acquire();
    if (d->port == 0) qFatal("HttpServer: cannot listen on 127.0.0.1");
}

HttpServer::~HttpServer() {
    d->thread.quit();
    d->thread.wait();
}

quint16 HttpServer::port() const { return d->port; }

QString HttpServer::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->scheme == Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port)
        .arg(path);
}

void HttpServer::route(const QString& path, const HttpRoute& response) {
    QMutexLocker lock(&d->mutex);
    d->routes.insert(path, response);
}

void HttpServer::serve(const QString& path, const QByteArray& body, const QByteArray& contentType) {
    route(path, HttpRoute(body).withContentType(contentType));
}

void HttpServer::serveWithoutLength(const QString& path, const QByteArray& body) {
    route(path, HttpRoute(body).withoutContentLength());
}

void HttpServer::status(const QString& path, int code, const QByteArray& body) {
    route(path, HttpRoute(body).withStatus(code));
}

void HttpServer::redirect(const QString& path, const QString& target, int code) {
    route(path, HttpRoute().withStatus(code).withHeader("Location: " + target.toUtf8()));
}

void HttpServer::stall(const QString& path) { route(path, HttpRoute().stallBeforeHeaders()); }

QStringList HttpServer::requests() const {
    QMutexLocker lock(&d->mutex);
    return d->log;
}

void HttpServer::clearRequests() {
    QMutexLocker lock(&d->mutex);
    d->log.clear();
}

QString HttpServer::refusedUrl(const QString& path) {
    // A TCP socket bound to a loopback port that never listens: the system
    // answers a connection to that port with a reset, and, bound without
    // SO_REUSEADDR, the port is nobody else's to bind or to pick for an
    // outgoing connection. The socket stays open until the test process ends,
    // so the address keeps refusing for as long as anyone (a child program
    // too) may use it.
    static QMutex mutex;
    static QList<int> heldPorts;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) qFatal("HttpServer: cannot open a socket to hold a port: %s", strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free one
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("HttpServer: cannot hold a loopback port: %s", strerror(errno));
    {
        QMutexLocker lock(&mutex);
        heldPorts.append(fd);
    }
    return QStringLiteral("http://127.0.0.1:%1%2").arg(ntohs(address.sin_port)).arg(path);
}

QSslCertificate HttpServer::certificate() {
    return QSslCertificate(QByteArray(kCertificatePem), QSsl::Pem);
}

std::shared_ptr<void> HttpServer::trustCertificate() {
    // A bundle of the system's certificates and ours, named by SSL_CERT_FILE
    // for as long as the guard lives.
    auto bundle = std::make_shared<QTemporaryFile>();
    if (!bundle->open()) qFatal("HttpServer: cannot write a certificate bundle");
    QFile system(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    if (system.open(QIODevice::ReadOnly)) bundle->write(system.readAll() + "\n");
    bundle->write(kCertificatePem);
    bundle->flush();
    const QByteArray old = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QFile::encodeName(bundle->fileName()));
    return std::shared_ptr<void>(nullptr, [bundle, old](void*) {
        if (old.isNull())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", old);
    });
}

void HttpServer::keepConnectionsAlive(bool on) { d->keepAlive = on; }

int HttpServer::connections() const { return d->connections; }

int HttpServer::inFlight() const { return d->inFlight; }

int HttpServer::peakInFlight() const { return d->peakInFlight; }

QStringList withPictureRunsSorted(QStringList requests) {
    const auto isPicture = [](const QString& path) {
        return path.section(QLatin1Char('?'), 0, 0).endsWith(QLatin1String(".jpg"));
    };
    for (auto run = requests.begin(); run != requests.end();) {
        if (!isPicture(*run)) {
            ++run;
            continue;
        }
        auto end = std::find_if_not(run, requests.end(), isPicture);
        std::sort(run, end);
        run = end;
    }
    return requests;
}

QList<std::pair<QByteArray, HttpRoute>> brokenReplies(const QByteArray& page) {
    const QByteArray hexSize = QByteArray::number(page.size(), 16);
    auto chunked = [](const QByteArray& bytes) {
        return HttpRoute(bytes).withoutContentLength().withHeader("Transfer-Encoding: chunked");
    };
    return {
        {"chunk size not hex", chunked("zz\r\n" + page + "\r\n0\r\n\r\n")},
        {"chunk size huge", chunked("ffffffffffffffff\r\n" + page + "\r\n0\r\n\r\n")},
        {"chunk size negative", chunked("-" + hexSize + "\r\n" + page + "\r\n0\r\n\r\n")},
        {"no closing chunk", chunked(hexSize + "\r\n" + page + "\r\n")},
        {"204 No Content", HttpRoute().withStatus(204)},
        {"205 Reset Content", HttpRoute().withStatus(205)},
        {"206 never asked for",
         HttpRoute(page.left(page.size() / 2))
             .withStatus(206)
             .withHeader("Content-Range: bytes 0-" + QByteArray::number(page.size() / 2 - 1) + "/" +
                         QByteArray::number(page.size()))},
    };
}

SilentServer::SilentServer() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) qFatal("SilentServer: cannot listen");
    server_.pauseAccepting();
}

QString SilentServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}
