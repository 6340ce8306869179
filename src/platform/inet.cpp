#include "platform/inet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTimer>
#include <deque>

#include "platform/curlmulti.h"

namespace platform {

namespace {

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
    // Whether size more bytes would send the body to its temporary file.
    bool wouldSpool(qint64 size) const {
        return file_ || unreadInMemory_ + size > Inet::memoryLimit;
    }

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

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Only a whole 200 or 203 is the page; 204, 205, a 206 nobody asked for and
// everything else are not.
bool isSuccess(long status) { return status == 200 || status == 203; }

constexpr int kMaxRedirects = 20;
constexpr long kReceiveBufferSize = 256 * 1024;

// The CA bundle or folder to verify servers with: the usual OpenSSL variables
// when set, else the system's store that libcurl was built with.
QByteArray certificateSetting(const char* variable, const char* builtIn) {
    const QByteArray fromEnvironment = qgetenv(variable);
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return builtIn ? QByteArray(builtIn) : QByteArray();
}

}  // namespace

struct Inet::Private : CurlMulti::Owner {
    Inet* q;
    // Made for the first request: a control that never fetches costs nothing.
    std::shared_ptr<CurlMulti> driver;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = curl_slist_append(nullptr, "Accept-Encoding: identity");
    char curlError[CURL_ERROR_SIZE] = {};
    bool inDriver = false;

    quint64 generation = 0;  // a queued report of an older request is dropped
    bool running = false;
    bool completed = false;
    bool notify = false;
    bool receivingPosted = false;  // a 7 waits in the event queue
    bool paused = false;           // held until the reader has had its 7
    bool readerLags = false;       // it did not read then: spool instead of holding
    int timeoutSeconds = defaultTimeoutSeconds();
    QString error;
    QString failure;  // why a callback stopped the transfer
    QUrl current;     // the address of this hop
    int redirects = 0;
    long status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    Body body;
    QElapsedTimer sinceData;  // restarted whenever bytes arrive
    QTimer inactivity;
    QByteArray caFile, caPath;            // what the handle verifies with now
    QEventLoop* loop = nullptr;           // the OpenURL waiting for this request
    std::function<void(qint64)> arrived;  // the OpenURL's listener to the body's count
    qint64 arrivedBytes = 0;
    bool arrivedPosted = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Private(Inet* owner) : q(owner) {
        inactivity.setSingleShot(true);
        QObject::connect(&inactivity, &QTimer::timeout, q, [this] { checkActivity(); });
    }

    ~Private() {
        leaveDriver();
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(requestHeaders);
    }

    void prepare() {
        if (easy) return;
        driver = CurlMulti::acquire();
        easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, hop by hop
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "KAVO/" KAVO_VERSION);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
        curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    }

    void post(int state) {
        if (!notify) return;
        const quint64 mine = generation;
        QMetaObject::invokeMethod(
            q,
            [this, mine, state] {
                if (generation == mine) emit q->StateChanged(state);
            },
            Qt::QueuedConnection);
    }

    // One report of a kind waits in the queue at a time, and none of an older
    // request is delivered.
    void postOnce(bool& posted, const std::function<void()>& report) {
        if (posted) return;
        posted = true;
        const quint64 mine = generation;
        QMetaObject::invokeMethod(
            q,
            [this, mine, &posted, report] {
                if (generation != mine) return;
                posted = false;
                report();
            },
            Qt::QueuedConnection);
    }

    // Body bytes are waiting: one 7 at a time goes through the queue, and
    // none is left behind once the request has ended (it would come after its
    // 12 or 11 otherwise).
    void postReceiving() {
        postOnce(receivingPosted, [this] {
            if (running) emit q->StateChanged(icReceivingResponse);
        });
    }

    // The memory for unread bytes is full while the page's reader has a 7
    // waiting: the transfer holds still until the reader has had its turn, so
    // a reader that keeps up never sends the body through a temporary file.
    // A reader that did not read then is left to the file.
    void holdForReader() {
        paused = true;
        postReceiving();
        const quint64 mine = generation;
        QMetaObject::invokeMethod(
            q,
            [this, mine] {
                if (generation != mine || !paused) return;
                paused = false;
                if (!running || !inDriver) return;
                if (body.wouldSpool(kReceiveBufferSize)) readerLags = true;
                curl_easy_pause(easy, CURLPAUSE_CONT);
            },
            Qt::QueuedConnection);
    }

    // The count of body bytes, for the OpenURL listening to it.
    void postArrived() {
        postOnce(arrivedPosted, [this] {
            if (arrived) arrived(arrivedBytes);
        });
    }

    void leaveDriver() {
        if (!inDriver) return;
        inDriver = false;
        driver->remove(easy);
    }

    // Forgets the current request and anything it brought.
    void reset() {
        ++generation;
        leaveDriver();
        inactivity.stop();
        running = false;
        completed = false;
        receivingPosted = false;
        paused = false;
        readerLags = false;
        arrivedBytes = 0;
        arrivedPosted = false;
        error.clear();
        failure.clear();
        headers.clear();
        body.clear();
        if (loop) loop->quit();
        loop = nullptr;
    }

    void finish(bool ok, const QString& why) {
        leaveDriver();
        inactivity.stop();
        running = false;
        completed = ok;
        error = why;
        if (!ok) body.clear();
        post(ok ? icResponseCompleted : icError);
        if (loop) loop->quit();
    }

    void start(const QUrl& url, bool notifying) {
        reset();
        running = true;
        notify = notifying;
        redirects = 0;
        if (isReservedInvalid(url.host())) {
            finish(false, QStringLiteral("host not found: %1").arg(url.host()));
            return;
        }
        post(icConnecting);
        sinceData.start();
        inactivity.start(timeoutSeconds * 1000);
        request(url);
    }

    // One hop: the address asked for, or where a redirect sent us.
    void request(const QUrl& url) {
        prepare();
        current = url;
        status = 0;
        reason.clear();
        headers.clear();
        curlError[0] = '\0';
        verifyWithTheCurrentStore();
        const QByteArray address = url.toEncoded(QUrl::RemoveFragment);
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutSeconds) * 1000);
        inDriver = true;
        driver->add(easy, this);
    }

    void verifyWithTheCurrentStore() {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        const QByteArray file = certificateSetting("SSL_CERT_FILE", info->cainfo);
        const QByteArray path = certificateSetting("SSL_CERT_DIR", info->capath);
        if (file != caFile) {
            caFile = file;
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.isEmpty() ? nullptr : caFile.constData());
        }
        if (path != caPath) {
            caPath = path;
            curl_easy_setopt(easy, CURLOPT_CAPATH, caPath.isEmpty() ? nullptr : caPath.constData());
        }
    }

    // The inactivity limit spans the whole request: connecting, every
    // redirect hop and the body. Bytes arriving push it back.
    void checkActivity() {
        const qint64 limit = qint64(timeoutSeconds) * 1000;
        const qint64 quiet = sinceData.elapsed();
        if (quiet < limit) {
            inactivity.start(int(limit - quiet));
            return;
        }
        finish(false, QStringLiteral("no data for %1 seconds").arg(timeoutSeconds));
    }

    QString statusText() const {
        return QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromLatin1(reason)).trimmed();
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* d = static_cast<Private*>(self);
        const size_t n = size * count;
        d->sinceData.start();
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new response: an interim one, a redirect hop or the final one.
            d->headers.clear();
            const qsizetype afterVersion = line.indexOf(' ');
            const qsizetype afterCode = afterVersion < 0 ? -1 : line.indexOf(' ', afterVersion + 1);
            d->status =
                afterVersion < 0
                    ? 0
                    : line.mid(afterVersion + 1, afterCode < 0 ? -1 : afterCode - afterVersion - 1)
                          .toLong();
            d->reason = afterCode < 0 ? QByteArray() : line.mid(afterCode + 1).trimmed();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            d->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return n;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* d = static_cast<Private*>(self);
        const size_t n = size * count;
        d->sinceData.start();
        if (isRedirect(d->status)) return n;  // the hop's own page: not ours
        if (!isSuccess(d->status)) {
            d->failure = d->statusText();  // an error page is not the page
            return 0;
        }
        if (d->notify && !d->readerLags && d->body.wouldSpool(qint64(n))) {
            d->holdForReader();
            return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them over again
        }
        if (!d->body.append(QByteArray(data, qsizetype(n)))) {
            d->failure = QStringLiteral("cannot keep the body: temporary file failed");
            return 0;
        }
        if (d->notify) d->postReceiving();
        d->arrivedBytes += qint64(n);
        if (d->arrived) d->postArrived();
        return n;
    }

    void transferDone(CURLcode result) override {
        leaveDriver();
        if (!failure.isEmpty()) return finish(false, failure);
        if (result != CURLE_OK) {
            const QString why = curlError[0] ? QString::fromLocal8Bit(curlError)
                                             : QString::fromLatin1(curl_easy_strerror(result));
            return finish(false, why);
        }
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (isRedirect(status)) return follow();
        if (!isSuccess(status)) return finish(false, statusText());
        finish(true, QString());
    }

    // Redirects go on to http and https addresses only, never from https
    // back to plain http, and at most kMaxRedirects times.
    void follow() {
        char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return finish(false, statusText() + QStringLiteral(" without a Location"));
        const QUrl next(QString::fromUtf8(location), QUrl::TolerantMode);
        const QString scheme = next.scheme().toLower();
        if (++redirects > kMaxRedirects)
            return finish(false, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            next.host().isEmpty())
            return finish(
                false,
                QStringLiteral("redirected to a refused address: %1").arg(next.toDisplayString()));
        if (current.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"))
            return finish(false, QStringLiteral("redirected from https to plain http: %1")
                                     .arg(next.toDisplayString()));
        if (isReservedInvalid(next.host()))
            return finish(false, QStringLiteral("host not found: %1").arg(next.host()));
        request(next);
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

void Inet::OpenURL(const QString& url, const std::function<void(const QByteArray&)>& sink,
                   const std::function<void(qint64)>& arrived) {
    const QUrl target = parseAddress(url);
    URL = url.trimmed();
    d->start(target, false);
    const quint64 mine = d->generation;
    const std::shared_ptr<bool> alive = d->alive;
    d->arrived = arrived;
    const auto deaf = qScopeGuard([this, alive] {
        if (*alive) d->arrived = nullptr;
    });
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
