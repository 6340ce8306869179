#include "app/once.h"

#include <QCoreApplication>
#include <cstdio>

#include "engine/messages.h"
#include "engine/scheduler.h"
#include "schedule/schedule.h"

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "kavo: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int runOnce() {
    if (schedule::needsCreation()) {
        try {
            schedule::create(QStringLiteral("Bdatos"));
        } catch (const std::exception&) {
            return fail(engine::kCannotBuildSchedule);
        }
    }
    engine::Scheduler scheduler;
    int status = 0;
    const auto end = [&status](const QString& message) {
        status = fail(message);
        QCoreApplication::exit(1);
    };
    QObject::connect(&scheduler, &engine::Scheduler::scheduleBusy, &scheduler,
                     [end] { end(engine::kScheduleBusyOnce); });
    QObject::connect(&scheduler, &engine::Scheduler::failed, &scheduler,
                     [end] { end(engine::kNoConnection); });
    QObject::connect(
        &scheduler, &engine::Scheduler::roundEnded, &scheduler,
        [](bool allOk) { QCoreApplication::exit(allOk ? 0 : 1); }, Qt::QueuedConnection);
    scheduler.runOnce();
    const int exitCode = QCoreApplication::exec();
    return status ? status : exitCode;
}
