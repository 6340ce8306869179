#include "platform/fetches.h"

#include "platform/curltransfer.h"

namespace platform {

namespace {

QString whyOf(const std::exception& error) { return QString::fromLocal8Bit(error.what()); }

}  // namespace

// One place of the batch: a curl handle kept for the fetches that follow.
class Fetches::Slot : public CurlTransfer {
public:
    explicit Slot(Fetches& owner) : owner_(owner) {}
    qint64 n = kNone;  // the fetch it runs, kNone when idle

private:
    size_t body(const char* data, size_t size) override {
        try {
            owner_.batch_.write(n, QByteArrayView(data, qsizetype(size)));
        } catch (const std::exception& error) {
            fail(whyOf(error));
            return 0;
        }
        owner_.bytesArrived(qint64(size));
        return size;
    }
    void ended(bool ok, const QString& why) override { owner_.slotEnded(*this, ok, why); }

    Fetches& owner_;
};

Fetches::Fetches(InetBatch& batch, int parallel, int timeoutSeconds)
    : batch_(batch), timeoutSeconds_(timeoutSeconds) {
    for (int i = 0; i < qMax(1, parallel); ++i) slots_.push_back(std::make_unique<Slot>(*this));
}

Fetches::~Fetches() {
    for (const auto& slot : slots_) slot->cancel();
}

void Fetches::begin() { pump(); }

bool Fetches::finished() const {
    for (const auto& slot : slots_)
        if (slot->n != kNone) return false;
    return failed() || (exhausted_ && whole_.empty());
}

// Reports what is whole in order and starts what may start. An end that comes
// while this runs (a fetch that fails at once) has it go round once more
// rather than nest.
void Fetches::pump() {
    if (pumping_) {
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    do {
        pumpAgain_ = false;
        reportWhole();
        startMore();
    } while (pumpAgain_);
    pumping_ = false;
    if (finished() && finishedNow) finishedNow();
}

void Fetches::reportWhole() {
    while (!whole_.empty() && *whole_.begin() == reported_) {
        whole_.erase(whole_.begin());
        try {
            batch_.done(reported_);
        } catch (const std::exception& error) {
            failAt(reported_, whyOf(error));
            return;
        }
        ++reported_;
    }
}

void Fetches::startMore() {
    for (const auto& slot : slots_) {
        if (failed() || exhausted_) return;
        if (slot->n != kNone) continue;
        const qint64 n = handedOut_;
        QUrl url;
        try {
            const std::optional<QString> address = batch_.next();
            if (!address) {
                exhausted_ = true;
                return;
            }
            ++handedOut_;
            url = CurlTransfer::address(*address);
        } catch (const std::exception& error) {
            exhausted_ = true;
            failAt(n, whyOf(error));
            return;
        }
        slot->n = n;
        slot->start(url, timeoutSeconds_);
    }
}

void Fetches::slotEnded(Slot& slot, bool ok, const QString& why) {
    const qint64 n = slot.n;
    slot.n = kNone;
    if (ok)
        whole_.insert(n);
    else
        failAt(n, why);
    pump();
}

// The first failure in order is the batch's: what comes after it is abandoned,
// what comes before it runs on.
void Fetches::failAt(qint64 n, const QString& why) {
    if (n >= failedAt_) return;
    failedAt_ = n;
    failure_ = why;
    for (const auto& slot : slots_) {
        if (slot->n == kNone || slot->n <= n) continue;
        slot->cancel();
        slot->n = kNone;
    }
    whole_.erase(whole_.upper_bound(n), whole_.end());
}

void Fetches::bytesArrived(qint64 size) {
    arrivedBytes_ += size;
    if (arrivedPosted_) return;
    arrivedPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            arrivedPosted_ = false;
            batch_.arrived(arrivedBytes_);
        },
        Qt::QueuedConnection);
}

}  // namespace platform
