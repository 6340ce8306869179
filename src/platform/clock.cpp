/*
 * Hands out the current moment, or the fixed one from setFixed until clearFixed, and formats dates
 * and times in fixed patterns.
 */
#include "platform/clock.h"

#include <optional>

namespace platform {

namespace {
std::optional<QDateTime> fixedMoment;
}

QDateTime Clock::now() {
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) { fixedMoment = moment; }

void Clock::clearFixed() { fixedMoment.reset(); }

QString Clock::shortDate(const QDateTime& moment) {
    return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString Clock::longTime(const QDateTime& moment) {
    return moment.time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace platform
