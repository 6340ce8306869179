#pragma once

#include <QString>

// The texts a failed start or tick ends the program with, in a window or on
// the terminal alike.
namespace engine {

inline const QString kCannotBuildSchedule =
    QStringLiteral("An error has been found while I was building the data base");
inline const QString kNoConnection =
    QStringLiteral("There is not internet connection present, please connect and restart KAVO");

}  // namespace engine
