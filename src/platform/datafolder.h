#pragma once

#include <QString>

namespace platform {

// The option that makes the data folder the working folder. The desktop
// entry, the start at login and the systemd units pass it.
inline constexpr char kDataFolderOption[] = "data-folder";

// $XDG_DATA_HOME/kavo (~/.local/share/kavo when the variable is unset).
QString dataFolder();

// Creates the data folder when missing and makes it the working folder.
// False when it can be neither created nor entered.
bool enterDataFolder();

}  // namespace platform
