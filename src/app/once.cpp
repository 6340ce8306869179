#include "app/once.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "engine/messages.h"
#include "engine/round.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/inet.h"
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
    platform::Inet pages;
    platform::Inet pictures;
    engine::Round round(&pages, &pictures);
    round.log_enabled = schedule::settingIsOn(schedule::kDebugSection, schedule::kLogKey) ? 1 : 0;
    round.catch_up_enabled =
        schedule::settingIsOn(schedule::kOptionsSection, schedule::kCatchUpKey);
    QObject::connect(&pages, &platform::Inet::StateChanged, &round,
                     [&round](int state) { round.Inet1_StateChanged(state); });
    QObject::connect(
        &round, &engine::Round::roundEnded, &round,
        [](bool allOk) { QCoreApplication::exit(allOk ? 0 : 1); }, Qt::QueuedConnection);
    int status = 0;
    QTimer::singleShot(0, &round, [&round, &status] {
        try {
            round.tick(platform::Clock::now());
        } catch (const platform::DbBusy&) {
            status = fail(engine::kScheduleBusyOnce);
            QCoreApplication::exit(1);
        } catch (...) {
            status = fail(engine::kNoConnection);
            QCoreApplication::exit(1);
        }
    });
    const int exitCode = QCoreApplication::exec();
    return status ? status : exitCode;
}
