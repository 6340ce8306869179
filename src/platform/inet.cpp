#include "platform/inet.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <deque>

namespace platform {

namespace {

// Bytes Qt may hold for a reply before it stops reading the socket; we drain
// it at every readyRead, so this only matters while the event loop is busy.
constexpr qint64 kReadBufferSize = 1024 * 1024;

// KAVO_TIMEOUT_SECONDS lets a test run or a slow link change the default
// inactivity timeout of every transfer control without a rebuild.
int defaultTimeoutSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KAVO_TIMEOUT_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

// "invalid" is reserved never to resolve (RFC 6761): the scheduler uses it to
// get a quick error back, so no resolver is ever asked.
bool isReservedInvalid(QString host) {
    host = host.toLower();
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

QUrl parseAddress(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) throw InetError("no address to fetch");
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw InetError(("not an http or https address: " + text).toStdString());
    return url;
}

// The body of the current response, from the bytes not read yet: in memory
// while they are few, in a temporary file beyond that. A reader that keeps up
// takes the bytes straight from memory and no file is ever made.
class Body {
public:
    bool append(QByteArray bytes) {
        if (bytes.isEmpty()) return true;
        const qint64 size = bytes.size();
        total_ += size;
        if (!file_ && unreadInMemory_ + size <= Inet::memoryLimit) {
            unreadInMemory_ += size;
            pieces_.push_back(std::move(bytes));
            return true;
        }
        if (!file_ && !spool()) return false;
        const qint64 at = total_ - size - fileStart_;
        if (file_->pos() != at && !file_->seek(at)) return false;
        return file_->write(bytes) == size;
    }

    qint64 unread() const { return total_ - readPos_; }

    // With wholePieces, a piece that fits is handed over alone, without a
    // copy, even when more would fit.
    QByteArray read(qint64 max, bool wholePieces = false) {
        max = qMin(max, unread());
        if (max <= 0) return {};
        QByteArray out = file_ ? readFile(max) : readMemory(max, wholePieces);
        readPos_ += out.size();
        // Caught up with a spooled body: later bytes may stay in memory again.
        if (file_ && readPos_ == total_) file_.reset();
        return out;
    }

    bool exhausted() const { return readPos_ >= total_; }
    qint64 size() const { return total_; }

    void clear() {
        pieces_.clear();
        pieces_.shrink_to_fit();
        frontOffset_ = 0;
        unreadInMemory_ = 0;
        file_.reset();
        fileStart_ = 0;
        total_ = 0;
        readPos_ = 0;
    }

private:
    bool spool() {
        file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                 QStringLiteral("/kavo-body-XXXXXX"));
        if (!file_->open()) return false;
        fileStart_ = readPos_;
        while (!pieces_.empty()) {
            const QByteArrayView rest = QByteArrayView(pieces_.front()).sliced(frontOffset_);
            if (file_->write(rest.data(), rest.size()) != rest.size()) return false;
            pieces_.pop_front();
            frontOffset_ = 0;
        }
        unreadInMemory_ = 0;
        return true;
    }

    QByteArray readFile(qint64 max) {
        const qint64 at = readPos_ - fileStart_;
        if (file_->pos() != at && !file_->seek(at))
            throw InetError("cannot read the body back from its temporary file");
        QByteArray out = file_->read(max);
        if (out.isEmpty()) throw InetError("cannot read the body back from its temporary file");
        return out;
    }

    QByteArray readMemory(qint64 max, bool wholePieces) {
        QByteArray& front = pieces_.front();
        QByteArray out;
        if (frontOffset_ == 0 && front.size() <= max &&
            (wholePieces || front.size() == max || pieces_.size() == 1)) {
            out = std::move(front);
            pieces_.pop_front();
        } else {
            out.reserve(max);
            while (out.size() < max && !pieces_.empty()) {
                QByteArray& piece = pieces_.front();
                const qsizetype n = qMin<qint64>(max - out.size(), piece.size() - frontOffset_);
                out.append(piece.constData() + frontOffset_, n);
                frontOffset_ += n;
                if (frontOffset_ == piece.size()) {
                    pieces_.pop_front();
                    frontOffset_ = 0;
                }
            }
        }
        unreadInMemory_ -= out.size();
        return out;
    }

    std::deque<QByteArray> pieces_;  // unread bytes, the first from frontOffset_
    qsizetype frontOffset_ = 0;
    qint64 unreadInMemory_ = 0;
    std::unique_ptr<QTemporaryFile> file_;  // unread bytes from fileStart_ on
    qint64 fileStart_ = 0;
    qint64 total_ = 0;
    qint64 readPos_ = 0;
};

bool isErrorStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400;
}

QString describeFailure(QNetworkReply* reply, int timeoutSeconds) {
    // Our own cancels disconnect first, so a cancel seen here is Qt's
    // transfer timeout.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("no data for %1 seconds").arg(timeoutSeconds);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
    }
    return reply->errorString();
}

}  // namespace

struct Inet::Private {
    Inet* q;
    QNetworkAccessManager* manager = nullptr;
    QPointer<QNetworkReply> reply;
    quint64 generation = 0;  // a queued report of an older request is dropped
    bool running = false;
    bool completed = false;
    bool receivingPosted = false;  // a 7 waits in the event queue
    int timeoutSeconds = defaultTimeoutSeconds();
    QString error;
    QList<QNetworkReply::RawHeaderPair> headers;
    Body body;
    QEventLoop* loop = nullptr;  // the OpenURL waiting for this request
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Private(Inet* owner) : q(owner) {}

    void post(int state, bool notify) {
        if (!notify) return;
        const quint64 mine = generation;
        QMetaObject::invokeMethod(
            q,
            [this, mine, state] {
                if (generation == mine) emit q->StateChanged(state);
            },
            Qt::QueuedConnection);
    }

    // Body bytes are waiting: one 7 at a time goes through the queue, and
    // none is left behind once the request has ended (it would come after its
    // 12 or 11 otherwise).
    void postReceiving() {
        if (receivingPosted) return;
        receivingPosted = true;
        const quint64 mine = generation;
        QMetaObject::invokeMethod(
            q,
            [this, mine] {
                if (generation != mine) return;
                receivingPosted = false;
                if (running) emit q->StateChanged(icReceivingResponse);
            },
            Qt::QueuedConnection);
    }

    void dropReply() {
        if (!reply) return;
        QNetworkReply* r = reply;
        reply = nullptr;
        QObject::disconnect(r, nullptr, q, nullptr);
        r->abort();
        r->deleteLater();
    }

    // Forgets the current request and anything it brought.
    void reset() {
        ++generation;
        dropReply();
        running = false;
        completed = false;
        receivingPosted = false;
        error.clear();
        headers.clear();
        body.clear();
        if (loop) loop->quit();
        loop = nullptr;
    }

    void finish(bool ok, const QString& why, bool notify) {
        dropReply();
        running = false;
        completed = ok;
        error = why;
        if (!ok) body.clear();
        post(ok ? icResponseCompleted : icError, notify);
        if (loop) loop->quit();
    }

    void start(const QUrl& url, bool notify) {
        reset();
        running = true;
        if (isReservedInvalid(url.host())) {
            finish(false, QStringLiteral("host not found: %1").arg(url.host()), notify);
            return;
        }
        if (!manager) manager = new QNetworkAccessManager(q);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(20);
        // In Qt 6 this timer restarts whenever data moves: an inactivity timeout.
        request.setTransferTimeout(timeoutSeconds * 1000);
        // The body is saved as sent, and Content-Length counts those very bytes.
        request.setRawHeader("Accept-Encoding", "identity");
        post(icConnecting, notify);

        QNetworkReply* r = manager->get(request);
        reply = r;
        r->setReadBufferSize(kReadBufferSize);
        QObject::connect(r, &QNetworkReply::metaDataChanged, q, [this, r] {
            if (r == reply) headers = r->rawHeaderPairs();
        });
        QObject::connect(r, &QNetworkReply::readyRead, q, [this, r, notify] {
            if (r != reply) return;
            const QByteArray bytes = r->readAll();
            if (isErrorStatus(r)) return;  // an error page is not the page
            if (!body.append(bytes)) {
                finish(false, QStringLiteral("cannot keep the body: temporary file failed"),
                       notify);
                return;
            }
            if (notify && body.unread() > 0) postReceiving();
        });
        QObject::connect(r, &QNetworkReply::finished, q, [this, r, notify] {
            if (r != reply) return;
            onFinished(r, notify);
        });
    }

    void onFinished(QNetworkReply* r, bool notify) {
        if (r->error() != QNetworkReply::NoError) {
            finish(false, describeFailure(r, timeoutSeconds), notify);
            return;
        }
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300) {
            finish(false, describeFailure(r, timeoutSeconds), notify);
            return;
        }
        headers = r->rawHeaderPairs();
        if (!body.append(r->readAll())) {
            finish(false, QStringLiteral("cannot keep the body: temporary file failed"), notify);
            return;
        }
        bool numeric = false;
        const qint64 length = r->rawHeader("Content-Length").trimmed().toLongLong(&numeric);
        if (numeric && length != body.size()) {
            finish(false,
                   QStringLiteral("connection ended after %1 of %2 bytes")
                       .arg(body.size())
                       .arg(length),
                   notify);
            return;
        }
        finish(true, QString(), notify);
    }
};

Inet::Inet(QObject* parent) : QObject(parent), d(new Private(this)) {}

Inet::~Inet() {
    *d->alive = false;
    d->reset();
}

void Inet::Execute(const QString& url, const QString& operation) {
    const QString op = operation.trimmed();
    const QString verb = op.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!verb.isEmpty() && verb.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0)
        throw InetError(("unsupported operation: " + verb).toStdString());
    QString address = url.trimmed();
    if (address.isEmpty()) address = op.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    if (address.isEmpty()) address = URL;
    const QUrl target = parseAddress(address);
    URL = address;
    d->start(target, true);
}

QString Inet::GetHeader(const QString& name) const {
    const QByteArray wanted = name.trimmed().toLatin1();
    QByteArray value;
    bool found = false;
    for (const auto& [key, v] : d->headers) {
        if (key.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (found) value += ", ";
        value += v;
        found = true;
    }
    return QString::fromLatin1(value);
}

QByteArray Inet::ReadAvailable(qint64 max) {
    if (max <= 0) return {};
    QByteArray bytes = d->body.read(max, true);
    if (!d->running && d->body.exhausted()) d->body.clear();
    return bytes;
}

QByteArray Inet::GetChunk(int size) {
    if (size <= 0) return {};
    QByteArray chunk = d->body.read(size);
    // The whole body has been read back: give its memory or file back now.
    if (!d->running && d->body.exhausted()) d->body.clear();
    return chunk;
}

void Inet::Cancel() { d->reset(); }

bool Inet::StillExecuting() const { return d->running; }

QString Inet::errorText() const { return d->error; }

QByteArray Inet::OpenURL(const QString& url) {
    QByteArray whole;
    OpenURL(url, [&whole](const QByteArray& piece) { whole += piece; });
    return whole;
}

void Inet::OpenURL(const QString& url, const std::function<void(const QByteArray&)>& sink) {
    const QUrl target = parseAddress(url);
    URL = url.trimmed();
    d->start(target, false);
    const quint64 mine = d->generation;
    const std::shared_ptr<bool> alive = d->alive;
    if (d->running) {
        QEventLoop loop;
        d->loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!*alive) throw InetError("the transfer control was closed");
    if (d->generation != mine) throw InetError("the transfer was cancelled");
    d->loop = nullptr;
    if (!d->completed) throw InetError(d->error.toStdString());
    // The body is given back whatever the sink does.
    const std::unique_ptr<Body, void (*)(Body*)> release(&d->body, [](Body* b) { b->clear(); });
    for (QByteArray piece = d->body.read(pieceSize); !piece.isEmpty();
         piece = d->body.read(pieceSize))
        sink(piece);
}

void Inet::setTimeoutSeconds(int seconds) { d->timeoutSeconds = qMax(1, seconds); }

int Inet::timeoutSeconds() const { return d->timeoutSeconds; }

}  // namespace platform
