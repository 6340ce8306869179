#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QTimer>
#include <cstring>

#include "app/registry.h"
#include "scheduler/form1.h"

namespace {

// A run for cron or a systemd timer has no display: it goes headless by
// itself. This is decided before the application object exists.
void headlessWhenAskedToRunOnce(int argc, char* argv[]) {
    bool once = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--once") == 0) once = true;
    if (once && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace

int main(int argc, char* argv[]) {
    headlessWhenAskedToRunOnce(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavo"));
    QApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
    // Most windows are hidden most of the time: the program ends when the
    // registry has no window left, not when the last visible one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KAVO, a download scheduler: fetches scheduled gallery pages and their pictures."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption once(
        QStringLiteral("once"),
        QStringLiteral("Run the round of the current hour at once, then exit: status 0 when every "
                       "download started ended OK, 1 otherwise."));
    parser.addOption(once);
    parser.process(app);

    Registry& registry = Registry::instance();
    QObject::connect(
        &registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
        Qt::QueuedConnection);

    const bool runOnce = parser.isSet(once);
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
