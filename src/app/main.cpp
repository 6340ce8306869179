#include <QApplication>

#include "app/commandline.h"
#include "app/instance.h"
#include "app/once.h"
#include "windows/registry.h"
#include "platform/display.h"
#include "scheduler/form1.h"

namespace {

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
}

// --once, --autostart, --help and --version make no window: a core
// application serves them, so no display and no platform plugin is needed.
int runWithoutWindows(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    nameTheProgram();
    const app::CommandLine command = app::readCommandLine(app);
    if (command.autostart) return app::switchStartAtLogin(*command.autostart);
    if (!command.once) return 0;
    if (command.dataFolder && !app::enterDataFolder()) return 1;
    app::Instance instance;
    if (const std::optional<int> status = instance.holdFolder(true)) return *status;
    return runOnce();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (app::mayRunHeadless(argc, argv)) return runWithoutWindows(argc, argv);

    platform::chooseDisplayPlatform(false);
    QApplication app(argc, argv);
    nameTheProgram();
    // Most windows are hidden most of the time: the program ends when the
    // registry has no window left, not when the last visible one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const app::CommandLine command = app::readCommandLine(app);
    if (command.dataFolder && !app::enterDataFolder()) return 1;
    app::Instance instance;
    if (const std::optional<int> status = instance.holdFolder(false)) return *status;

    Registry& registry = Registry::instance();
    QObject::connect(
        &registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
        Qt::QueuedConnection);

    win<Form1>();
    const int status = app.exec();
    registry.destroyAll();
    return status;
}
