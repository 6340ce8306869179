#include <QApplication>

#include "app/commandline.h"
#include "app/instance.h"
#include "dropbar/dropbar.h"
#include "platform/display.h"
#include "mainwindow/mainwindow.h"
#include "windows/registry.h"

namespace {

// What a later start in the same folder asks of the running program: its drop
// bar and main window on top, as the bar's own button shows the main window.
bool showWindows() {
    DropBar* bar = win<DropBar>();
    bar->setVisible(true);
    bar->Image1_Click();
    MainWindow* form = win<MainWindow>();
    for (QWidget* window : {static_cast<QWidget*>(bar), static_cast<QWidget*>(form)}) {
        window->raise();
        window->activateWindow();
    }
    return bar->isVisible() && form->isVisible();
}

}  // namespace

// The windowed program: the main window, the drop bar and the rest. `kavo`
// hands a start with windows over to it, so runs without windows (kavo --once
// from a timer) load no graphics library at all.
int main(int argc, char* argv[]) {
    app::ignoreBrokenPipes();
    // Without a display Qt would abort inside QApplication; say why instead.
    if (!platform::chooseDisplayPlatform(app::namesDisplay(argc, argv))) {
        app::refuseWithoutDisplay();
        return 1;
    }
    QApplication app(argc, argv);
    app::nameTheProgram();
    // Most windows are hidden most of the time: the program ends when the
    // registry has no window left, not when the last visible one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const app::CommandLine command = app::readCommandLine(app);
    if (command.dataFolder && !app::enterDataFolder()) return 1;
    app::Instance instance;
    if (const std::optional<int> status = instance.holdFolder(false, showWindows)) return *status;

    Registry& registry = Registry::instance();
    QObject::connect(
        &registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
        Qt::QueuedConnection);

    win<MainWindow>();
    const int status = app.exec();
    registry.destroyAll();
    return status;
}
