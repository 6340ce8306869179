#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/commandline.h"
#include "app/instance.h"
#include "app/once.h"
#include "platform/autostart.h"

namespace {

// Every start reads its command line here first, on a core application, so
// --help, --version and a mistaken argument end before anything starts and
// need no display. --once and --autostart run here, without any window; a
// start with windows gets nothing back and goes on to the windowed program.
std::optional<int> runWithoutWindows(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    app::nameTheProgram();
    const app::CommandLine command = app::readCommandLine(app);
    if (command.autostart) return app::switchStartAtLogin(*command.autostart);
    if (!command.once) return std::nullopt;
    if (command.dataFolder && !app::enterDataFolder()) return 1;
    app::Instance instance;
    if (const std::optional<int> status = instance.holdFolder(true)) return *status;
    return runOnce();
}

// A start with windows becomes the windowed program, beside this one in a
// build folder or in its private folder once installed. The process, its
// arguments and its working folder stay the same.
int becomeWindowed(char* argv[]) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::perror("kavo: cannot find its own program file");
        return 1;
    }
    QByteArray folder(self, length);
    folder.truncate(folder.lastIndexOf('/') + 1);
    // The windowed program writes this path, not its own, into the start at login.
    ::setenv(platform::kProgramVariable, QByteArray(self, length).constData(), 1);
    const QByteArray besides = folder + app::kWindowedProgram;
    const QByteArray installed =
        folder + KAVO_WINDOWED_FOLDER + QByteArray("/") + app::kWindowedProgram;
    for (const QByteArray& program : {besides, installed})
        if (::access(program.constData(), X_OK) == 0) ::execv(program.constData(), argv);
    std::fprintf(stderr, "kavo: cannot start %s: %s\n", installed.constData(),
                 std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    app::ignoreBrokenPipes();
    if (const std::optional<int> status = runWithoutWindows(argc, argv)) return *status;
    return becomeWindowed(argv);
}
