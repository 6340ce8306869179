#pragma once

#include <optional>

class QCoreApplication;

namespace app {

// The windowed program `kavo` hands a start with windows to.
inline constexpr char kWindowedProgram[] = "kavo-windows";

// Names and versions the application object.
void nameTheProgram();

// First thing in both programs, as libcurl asks: a peer that closes its end
// while a request writes, or a reader of stdout that goes away, fails that
// one write instead of ending the program.
void ignoreBrokenPipes();

// What the command line asks for.
struct CommandLine {
    bool once = false;
    bool dataFolder = false;
    std::optional<bool> autostart;  // --autostart on / off
};

// Before the application object exists: whether the arguments name the
// display themselves, with Qt's -platform or -display.
bool namesDisplay(int argc, char* argv[]);

// Reads the application's arguments. --help, --version and a mistaken
// argument print and end the program, as QCommandLineParser does. Qt's own
// options (-platform, -session, -style ...) are accepted, for Qt to read.
CommandLine readCommandLine(const QCoreApplication& app);

// A start with windows where there is no display: the line on stderr.
void refuseWithoutDisplay();

// --autostart on|off: writes or removes the start at login; the exit status.
int switchStartAtLogin(bool on);

// --data-folder: false, with a line on stderr, when the folder is unusable.
bool enterDataFolder();

}  // namespace app
