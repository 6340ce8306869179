/*
 * Runs the download schedule from a repeating five-second timer. Each tick asks the round whether
 * a new hour has come, and the timer is held still while the round's downloads run until the round
 * reports its end. ticking_ records that start was asked for, so roundOver restarts the timer only
 * then; runOnce uses a single zero-delay tick instead. Settings are read before either kind of
 * start. A busy or unreadable schedule ends the tick early with its own signal.
 */
#include "engine/scheduler.h"

#include "platform/clock.h"
#include "platform/database.h"
#include "schedule/schedule.h"

namespace engine {

Scheduler::Scheduler(QObject* parent)
    : QObject(parent), round_(&pages_, &pictures_) {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    connect(&pages_, &platform::Inet::StateChanged, this,
            [this](int state) { round_.Inet1_StateChanged(state); });
    connect(&round_, &Round::roundEnded, this, &Scheduler::roundOver);
}

Scheduler::~Scheduler() = default;

void Scheduler::readSettings() {
    round_.setLogEnabled(schedule::settingIsOn(schedule::kDebugSection, schedule::kLogKey));
    round_.setCatchUp(schedule::settingIsOn(schedule::kOptionsSection, schedule::kCatchUpKey));
}

void Scheduler::start() {
    readSettings();
    ticking_ = true;
    timer_.start();
}

void Scheduler::runOnce() {
    readSettings();
    QTimer::singleShot(0, this, [this] { tick(); });
}

void Scheduler::stop() {
    ticking_ = false;
    timer_.stop();
    round_.stop();
}

Scheduler::Tick Scheduler::tick() {
    // A zero-delay tick from runOnce that lands while a round runs also stops here.
    if (round_.running()) return Tick::RoundRunning;
    const QDateTime now = platform::Clock::now();
    emit tickBegins(now);
    bool newHour = false;
    try {
        newHour = round_.tick(now);
    } catch (const platform::DbBusy&) {
        // The timer is left as it is, so a started scheduler tries the same hour again at its next
        // tick.
        emit scheduleBusy();
        return Tick::ScheduleBusy;
    } catch (...) {
        // Any other failure stops the ticks and the round before failed is emitted.
        stop();
        emit failed();
        return Tick::Failed;
    }
    // No tick while the round's downloads run; its end starts them again.
    if (round_.running()) timer_.stop();
    emit tickEnded(round_.previousHour());
    return newHour ? Tick::RoundBegun : Tick::SameHour;
}

void Scheduler::roundOver(bool allOk) {
    // After runOnce ticking_ is false, so the timer stays off and only the signal goes out.
    if (ticking_) timer_.start();
    emit roundEnded(allOk);
}

}  // namespace engine
