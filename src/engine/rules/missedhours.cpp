/*
 * Records each round's hour as a stamp without minutes, and lists the whole hours between a
 * recorded stamp and now, for catch-up.
 */
#include "engine/rules/missedhours.h"

#include "schedule/hours.h"

namespace engine {

namespace {

const QString kStampFormat = QStringLiteral("dd/MM/yyyy HH");
constexpr int kFurthestBack = 24;  // hours

QDateTime hourStart(const QDateTime& moment) {
    // Minutes and seconds are dropped, so the hour now in progress is never counted as missed.
    return QDateTime(moment.date(), QTime(moment.time().hour(), 0));
}

}  // namespace

QString roundStamp(const QDateTime& moment) { return moment.toString(kStampFormat); }

QList<MissedHour> missedHours(const QString& lastRound, const QDateTime& now) {
    const QDateTime last = QDateTime::fromString(lastRound.trimmed(), kStampFormat);
    if (!last.isValid()) return {};
    const QDateTime current = hourStart(now);
    QList<MissedHour> missed;
    // With last "07/12/2026 13" and now 16:20, the loop yields 14 and 15, stops at 13, and keeps
    // them earliest first.
    for (int back = 1; back <= kFurthestBack; ++back) {
        const QDateTime hour = current.addSecs(-3600 * qint64(back));
        if (hour <= last) break;
        missed.prepend({schedule::weekdayNumber(hour.date()), schedule::hourCode(hour.time())});
    }
    return missed;
}

}  // namespace engine
