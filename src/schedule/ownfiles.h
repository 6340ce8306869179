#pragma once

#include <QString>
#include <QStringList>

// The program's own files, which no download may ever write over.
namespace ownfiles {

// In the working folder: the log, and the hour of the folder's last round.
inline const QString kLogFile = QStringLiteral("downloads.log");
inline const QString kLastRoundFile = QStringLiteral("lastround.txt");

// Their host paths: the schedule (under its stored name and as "Bdatos.mdb"),
// the log, the last round and the settings file.
QStringList hostPaths();

// True when a target names one of them, bare ("Bdatos.mdb") or through any
// drive path, a link or a second name of the same file. A target the file
// system refuses names none of them.
bool isOwnFile(const QString& target);

}  // namespace ownfiles
