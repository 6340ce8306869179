#include <QApplication>
#include <QCommandLineParser>

#include "app/registry.h"
#include "scheduler/form1.h"

int main(int argc, char* argv[]) {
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
    parser.process(app);

    Registry& registry = Registry::instance();
    QObject::connect(&registry, &Registry::lastWindowUnloaded, &app, [] { QApplication::exit(0); },
                     Qt::QueuedConnection);
    win<Form1>();
    const int status = registry.loadedCount() > 0 ? app.exec() : app.exec();
    registry.destroyAll();
    return status;
}
