#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <cstring>

#include "app/once.h"
#include "app/registry.h"
#include "scheduler/form1.h"

namespace {

// --once runs without any window, so it is known before the application
// object is made: a run for cron or a systemd timer needs no display.
bool runsOnce(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--once") == 0) return true;
    return false;
}

void parseCommandLine(const QCoreApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KAVO, a download scheduler: fetches scheduled gallery pages and their pictures."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        QStringLiteral("once"),
        QStringLiteral("Run the round of the current hour at once, without any window, then "
                       "exit: status 0 when every download started ended OK, 1 otherwise.")));
    parser.process(app);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (runsOnce(argc, argv)) {
        QCoreApplication app(argc, argv);
        parseCommandLine(app);
        return runOnce();
    }

    QApplication app(argc, argv);
    parseCommandLine(app);
    // Most windows are hidden most of the time: the program ends when the
    // registry has no window left, not when the last visible one closes.
    QApplication::setQuitOnLastWindowClosed(false);

    Registry& registry = Registry::instance();
    QObject::connect(
        &registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
        Qt::QueuedConnection);

    win<Form1>();
    const int status = app.exec();
    registry.destroyAll();
    return status;
}
