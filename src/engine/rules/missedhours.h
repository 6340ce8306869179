#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Catch-up of hours the scheduler never saw: the program was off, the machine
// asleep, or the clock moved on.
namespace engine {

// How the hour of a round is recorded: "dd/MM/yyyy HH".
QString roundStamp(const QDateTime& moment);

// One whole hour a round should have run in.
struct MissedHour {
    int weekday = 0;  // 1 Sunday ... 7 Saturday
    QString hour;     // "00" ... "23"
    bool operator==(const MissedHour&) const = default;
};

// The whole hours after the recorded round and before the hour of now,
// earliest first, going back no further than 24 hours. None when nothing was
// recorded, the record does not read as a stamp, or it is not before now.
QList<MissedHour> missedHours(const QString& lastRound, const QDateTime& now);

}  // namespace engine
