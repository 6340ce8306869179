#include "platform/inet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryFile>
#include <QTimer>
#include <deque>
#include <functional>

#include "platform/curltransfer.h"
#include "platform/fetches.h"

namespace platform {

namespace {

// KAVO_TIMEOUT_SECONDS lets a test run or a slow link change the default
// inactivity timeout of every transfer control without a rebuild.
int defaultTimeoutSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KAVO_TIMEOUT_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

// How much a held transfer brings at once when it goes on.
constexpr qint64 kHeldBytes = 256 * 1024;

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

}  // namespace

struct Inet::Private : CurlTransfer {
    Inet* q;
    quint64 generation = 0;        // a queued report of an older request is dropped
    bool receivingPosted = false;  // a 7 waits in the event queue
    bool paused = false;           // held until the reader has had its 7
    bool readerLags = false;       // it did not read then: spool instead of holding
    int timeoutSeconds = defaultTimeoutSeconds();
    QString error;
    Body content;                // the body of the current response
    QEventLoop* loop = nullptr;  // the OpenURLs waiting, ended by Cancel
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Held from the first batch on, so the next batch finds the connections
    // of this one still open.
    std::shared_ptr<CurlMulti> batchDriver;

    explicit Private(Inet* owner) : q(owner) {}

    void post(int state) {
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
            if (running()) emit q->StateChanged(icReceivingResponse);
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
                if (!running() || !inDriver()) return;
                if (content.wouldSpool(kHeldBytes)) readerLags = true;
                resume();
            },
            Qt::QueuedConnection);
    }

    // Forgets the current request and anything it brought.
    void reset() {
        ++generation;
        cancel();
        receivingPosted = false;
        paused = false;
        readerLags = false;
        error.clear();
        content.clear();
        if (loop) loop->quit();
        loop = nullptr;
    }

    void begin(const QUrl& url) {
        reset();
        if (!isReservedInvalid(url.host())) post(icConnecting);
        start(url, timeoutSeconds);
    }

    void ended(bool ok, const QString& why) override {
        error = why;
        if (!ok) content.clear();
        post(ok ? icResponseCompleted : icError);
    }

    size_t body(const char* data, size_t n) override {
        if (!readerLags && content.wouldSpool(qint64(n))) {
            holdForReader();
            return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them over again
        }
        if (!content.append(QByteArray(data, qsizetype(n)))) {
            fail(QStringLiteral("cannot keep the body: temporary file failed"));
            return 0;
        }
        postReceiving();
        return n;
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
    const QUrl target = CurlTransfer::address(address);
    URL = address;
    d->begin(target);
}

QString Inet::GetHeader(const QString& name) const {
    const QByteArray wanted = name.trimmed().toLatin1();
    QByteArray value;
    bool found = false;
    for (const auto& [key, v] : d->headers()) {
        if (key.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (found) value += ", ";
        value += v;
        found = true;
    }
    return QString::fromLatin1(value);
}

QByteArray Inet::ReadAvailable(qint64 max) {
    if (max <= 0) return {};
    QByteArray bytes = d->content.read(max, true);
    if (!d->running() && d->content.exhausted()) d->content.clear();
    return bytes;
}

QByteArray Inet::GetChunk(int size) {
    if (size <= 0) return {};
    QByteArray chunk = d->content.read(size);
    // The whole body has been read back: give its memory or file back now.
    if (!d->running() && d->content.exhausted()) d->content.clear();
    return chunk;
}

void Inet::Cancel() { d->reset(); }

bool Inet::StillExecuting() const { return d->running(); }

QString Inet::errorText() const { return d->error; }

void Inet::OpenURLs(InetBatch& batch, int parallel) {
    d->reset();  // the request still running is abandoned
    if (!d->batchDriver) d->batchDriver = CurlMulti::acquire();
    Fetches fetches(batch, parallel, d->timeoutSeconds);
    QEventLoop loop;
    fetches.finishedNow = [&loop] { loop.quit(); };
    fetches.begin();
    waitIn(loop, !fetches.finished());
    if (fetches.failed()) throw InetError(fetches.failure().toStdString());
}

// Runs loop, user input held back, when needed: until the batch ends or
// Cancel quits it. Throws when the control was closed or the batch cancelled
// meanwhile.
void Inet::waitIn(QEventLoop& loop, bool needed) {
    const quint64 mine = d->generation;
    const std::shared_ptr<bool> alive = d->alive;
    if (needed) {
        d->loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!*alive) throw InetError("the transfer control was closed");
    d->loop = nullptr;
    if (d->generation != mine) throw InetError("the transfer was cancelled");
}

void Inet::setTimeoutSeconds(int seconds) { d->timeoutSeconds = qMax(1, seconds); }

int Inet::timeoutSeconds() const { return d->timeoutSeconds; }

}  // namespace platform
