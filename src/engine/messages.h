#pragma once

#include <QString>

// The texts a failed start or tick ends the program with, in a window or on
// the terminal alike.
namespace engine {

inline const QString kCannotBuildSchedule =
    QStringLiteral("An error has been found while I was building the data base");
inline const QString kNoConnection =
    QStringLiteral("There is not internet connection present, please connect and restart KAVO");
// Another program holds the schedule at a tick: the window tries again at
// the next tick, kavo --once leaves the hour to the next run.
inline const QString kScheduleBusy =
    QStringLiteral("The download list is busy, trying again at the next tick");
inline const QString kScheduleBusyOnce =
    QStringLiteral("The download list is busy, trying again at the next run");

}  // namespace engine
