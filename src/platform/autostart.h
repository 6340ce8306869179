#pragma once

#include <QString>

// The start at login: a desktop entry in the user's autostart folder that
// starts this program in its data folder.
namespace platform {

// $XDG_CONFIG_HOME/autostart/org.example.Kavo.desktop (~/.config when unset).
QString autostartFile();

bool startsAtLogin();

// Writes the entry for the running program, or removes it. False when the
// file could not be written or removed.
bool setStartAtLogin(bool on);

// The program a start at login runs: the one this variable names when set
// (`kavo` names itself for the windowed program it hands over to), else this one.
inline constexpr char kProgramVariable[] = "KAVO_PROGRAM";

// The entry that starts the program at that path.
QString autostartEntry(const QString& program);

}  // namespace platform
