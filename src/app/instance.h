#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

#include "platform/folderlock.h"

namespace app {

// Exit status of a run that finds its working folder held by another KAVO.
constexpr int kFolderHeld = 3;

// One KAVO per working folder. The run that holds the folder keeps it until it
// ends; a later start with windows asks the holder to show its drop bar and
// main window and ends, and a later --once ends at once.
class Instance {
public:
    Instance();  // for the current working folder

    // Puts this run's windows on top for a later start; whether they show.
    using ShowWindows = std::function<bool()>;

    // Empty when this run now holds the folder and goes on; otherwise the
    // status to exit with, the reason said on stderr in one line. A start with
    // windows (given how to show them) waits while a --once run holds the folder.
    std::optional<int> holdFolder(bool once, const ShowWindows& showWindows = {});

private:
    platform::FolderLock lock_;
};

}  // namespace app
