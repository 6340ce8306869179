#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "app/commandline.h"
#include "app/instance.h"
#include "app/registry.h"
#include "platform/display.h"
#include "scheduler/form1.h"

int main(int argc, char* argv[]) {
    platform::chooseDisplayPlatform(app::mayRunHeadless(argc, argv));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavo"));
    QApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
    // Most windows are hidden most of the time: the program ends when the
    // registry has no window left, not when the last visible one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const app::CommandLine command = app::readCommandLine(app);
    if (command.autostart) return app::switchStartAtLogin(*command.autostart);
    if (command.dataFolder && !app::enterDataFolder()) return 1;
    app::Instance instance;
    if (const std::optional<int> status = instance.holdFolder(command.once)) return *status;

    Registry& registry = Registry::instance();
    QObject::connect(
        &registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
        Qt::QueuedConnection);

    const bool runOnce = command.once;
    QPointer<Form1> form = win<Form1>();
    int status = 0;
    if (runOnce) {
        if (!form || form->fatal_failure) {
            registry.destroyAll();
            return 1;
        }
        form->setRunOnce(true);
        QObject::connect(form, &Form1::roundEnded, &app,
                         [](bool allOk) { QApplication::exit(allOk ? 0 : 1); });
        QObject::connect(form, &Form1::fatalFailure, &app, [] { QApplication::exit(1); });
        QTimer::singleShot(0, form, &Form1::Timer1_Timer);
    }
    status = app.exec();
    registry.destroyAll();
    return status;
}
