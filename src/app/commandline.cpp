#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/autostart.h"
#include "platform/datafolder.h"

namespace app {

namespace {

const char kOnce[] = "once";
const char kAutostart[] = "autostart";

void say(FILE* stream, const QString& line) {
    std::fputs(qPrintable(QStringLiteral("kavo: ") + line + QLatin1Char('\n')), stream);
}

}  // namespace

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool mayRunHeadless(int argc, char* argv[]) {
    static const QList<QByteArray> headless = {"--once",     "--autostart", "--help", "-h",
                                               "--help-all", "--version",   "-v"};
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (headless.contains(argument) || argument.startsWith("--autostart=")) return true;
    }
    return false;
}

CommandLine readCommandLine(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KAVO, a download scheduler: fetches scheduled gallery pages and their pictures."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption once(
        QLatin1String(kOnce),
        QStringLiteral("Run the round of the current hour at once, then exit: status 0 when every "
                       "download started ended OK, 1 otherwise, 3 when another KAVO holds the "
                       "working folder."));
    const QCommandLineOption dataFolder(
        QLatin1String(platform::kDataFolderOption),
        QStringLiteral("Work in %1 (created when missing) instead of the current folder.")
            .arg(platform::dataFolder()));
    const QCommandLineOption autostart(
        QLatin1String(kAutostart),
        QStringLiteral(
            "Start KAVO at login in its data folder (on), or no longer (off), then exit."),
        QStringLiteral("on|off"));
    parser.addOptions({once, dataFolder, autostart});
    parser.process(app);

    CommandLine command;
    command.once = parser.isSet(once);
    command.dataFolder = parser.isSet(dataFolder);
    if (parser.isSet(autostart)) {
        const QString value = parser.value(autostart);
        if (value != QLatin1String("on") && value != QLatin1String("off")) {
            say(stderr, QStringLiteral("--autostart takes on or off, not \"%1\"").arg(value));
            std::exit(1);
        }
        command.autostart = value == QLatin1String("on");
    }
    return command;
}

int switchStartAtLogin(bool on) {
    const QString file = platform::autostartFile();
    if (!platform::setStartAtLogin(on)) {
        say(stderr, QStringLiteral("cannot %1 %2")
                        .arg(on ? QStringLiteral("write") : QStringLiteral("remove"), file));
        return 1;
    }
    say(stdout, on ? QStringLiteral("KAVO starts at login (%1)").arg(file)
                   : QStringLiteral("KAVO no longer starts at login"));
    return 0;
}

bool enterDataFolder() {
    if (platform::enterDataFolder()) return true;
    say(stderr, QStringLiteral("cannot work in %1").arg(platform::dataFolder()));
    return false;
}

}  // namespace app
