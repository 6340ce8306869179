#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include "engine/round.h"
#include "platform/inet.h"

// When downloads happen: the five-second tick, the round it begins at each
// new hour, both transfer controls and the settings the round reads. At most
// one round runs at a time: a tick during a round starts nothing. The main
// window and `kavo --once` only watch it (a RoundView and its signals) and ask
// it to start, stop or run once.
namespace engine {

class Scheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 5000;

    // What one tick did.
    enum class Tick {
        RoundRunning,  // a round is still running: nothing was looked at
        SameHour,      // the hour of the tick before: nothing to do
        RoundBegun,    // a new hour: its round began (and may already be over)
        ScheduleBusy,  // another program holds the schedule: the hour waits for the next tick
        Failed,        // the schedule cannot be opened or read
    };

    explicit Scheduler(QObject* parent = nullptr);
    ~Scheduler() override;

    void setView(RoundView* view) { round_.setView(view); }

    // Reads the on/off settings of the round (the event log, catch-up) and
    // ticks every five seconds from now on.
    void start();
    // Reads the settings and ticks once, as soon as the event loop runs; no
    // tick follows. The round's end, or the tick's failure, is signalled.
    void runOnce();
    // No more ticks; the page request still running is cancelled and the
    // round goes no further.
    void stop();

    // One tick now, at the clock's time.
    Tick tick();

    // Catch-up of missed hours counts from the next round on.
    void setCatchUp(bool on) { round_.setCatchUp(on); }
    void setLogEnabled(bool on) { round_.setLogEnabled(on); }

    bool isTicking() const { return timer_.isActive(); }
    bool roundRunning() const { return round_.running(); }
    bool logEnabled() const { return round_.logEnabled(); }
    bool catchUpEnabled() const { return round_.catchUpEnabled(); }
    QString currentHour() const { return round_.currentHour(); }
    QString previousHour() const { return round_.previousHour(); }

    // Bytes of the current page received so far.
    qint64 bytesReceived() const { return round_.bytesReceived(); }
    // Picture links found while a page arrives are kept up to about this much
    // memory; the links of a page with more are found by reading it again.
    void setKeptLinkBytes(qint64 bytes) { round_.setKeptLinkBytes(bytes); }

    // The transfer controls: pages and pictures.
    platform::Inet* pages() { return &pages_; }
    platform::Inet* pictures() { return &pictures_; }

signals:
    // A tick outside a round, before the hour is looked at.
    void tickBegins(const QDateTime& now);
    // The hour was looked at; previousHour is the hour code of the tick before.
    void tickEnded(const QString& previousHour);
    void scheduleBusy();
    // The schedule cannot be opened or read: nothing more can be done.
    void failed();
    // The round begun by a tick is over: its rows are exhausted, or none was due.
    void roundEnded(bool allOk);

private:
    void readSettings();
    void roundOver(bool allOk);

    platform::Inet pages_;
    platform::Inet pictures_;
    Round round_;
    QTimer timer_;
    bool ticking_ = false;  // started, and not stopped
};

}  // namespace engine
