/*
 * Runs one scheduling round without any window and turns its outcome into an exit status. runOnce
 * first builds the schedule if it is missing. It then gives the scheduler a view that prints each
 * failed download to stderr. Finally it ends the event loop from the scheduler's busy, failed and
 * round-ended signals. Busy and failed also record status 1 through fail, together with their
 * message.
 */
#include "app/once.h"

#include <QCoreApplication>
#include <cstdio>

#include "engine/messages.h"
#include "engine/rules/displaytext.h"
#include "engine/scheduler.h"
#include "schedule/schedule.h"

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "kavo: %s\n", qPrintable(message));
    return 1;
}

// A run nobody watches says on stderr which downloads failed and why, one line
// each; downloads.log, when on, keeps its own lines as ever.
class FailureLines : public engine::RoundView {
public:
    void rowFailed(const QString& address, const QString& target, const QString& reason) override {
        std::fprintf(stderr, "kavo: could not download %s to %s: %s\n",
                     qPrintable(engine::oneLine(address)), qPrintable(engine::oneLine(target)),
                     qPrintable(engine::oneLine(reason)));
    }
};

}  // namespace

int runOnce() {
    if (schedule::needsCreation()) {
        try {
            schedule::create(QStringLiteral("Bdatos"));
        } catch (const std::exception&) {
            return fail(engine::kCannotBuildSchedule);
        }
    }
    FailureLines failures;
    engine::Scheduler scheduler;
    scheduler.setView(&failures);
    int status = 0;
    // status keeps fail's 1, so a busy or unreachable schedule returns 1 whatever code the loop
    // itself ends with.
    const auto end = [&status](const QString& message) {
        status = fail(message);
        QCoreApplication::exit(1);
    };
    QObject::connect(&scheduler, &engine::Scheduler::scheduleBusy, &scheduler,
                     [end] { end(engine::kScheduleBusyOnce); });
    QObject::connect(&scheduler, &engine::Scheduler::failed, &scheduler,
                     [end] { end(engine::kNoConnection); });
    // Queued, so a round that ends while scheduler.runOnce is still running reaches the loop once
    // exec has started.
    QObject::connect(
        &scheduler, &engine::Scheduler::roundEnded, &scheduler,
        [](bool allOk) { QCoreApplication::exit(allOk ? 0 : 1); }, Qt::QueuedConnection);
    scheduler.runOnce();
    const int exitCode = QCoreApplication::exec();
    // A recorded failure wins; with status 0 the round's allOk picks 0 or 1.
    return status ? status : exitCode;
}
