#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "platform/inetbatch.h"

namespace platform {

// The running side of Inet::OpenURLs: the fetches of a batch, up to a number
// at a time, each on a curl handle of its own, their ends reported in order.
// Everything happens on the event loop; begin() starts as many as it may and
// finishedNow() is called once the batch is over.
class Fetches : public QObject {
public:
    Fetches(InetBatch& batch, int parallel, int timeoutSeconds);
    ~Fetches() override;  // abandons what still runs

    void begin();
    bool finished() const;
    bool failed() const { return failedAt_ != kNone; }
    QString failure() const { return failure_; }
    std::function<void()> finishedNow;

private:
    class Slot;
    static constexpr qint64 kNone = std::numeric_limits<qint64>::max();

    void pump();
    void startMore();
    void reportWhole();
    void slotEnded(Slot& slot, bool ok, const QString& why);
    void failAt(qint64 n, const QString& why);
    void bytesArrived(qint64 size);

    InetBatch& batch_;
    int timeoutSeconds_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::set<qint64> whole_;  // whole, not reported done yet
    qint64 handedOut_ = 0;    // fetches next() has given
    qint64 reported_ = 0;     // done() has come for every fetch before this one
    bool exhausted_ = false;  // next() has no more
    qint64 failedAt_ = kNone;
    QString failure_;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    qint64 arrivedBytes_ = 0;
    bool arrivedPosted_ = false;
};

}  // namespace platform
