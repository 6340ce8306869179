/*
 * Reads kavo's command line and carries out the requests that end the program before any window
 * exists. readCommandLine parses --once, the data-folder option and --autostart on|off into a
 * CommandLine, and registers Qt's own windowing options as hidden options so that they pass
 * without an error. namesDisplay looks at the raw argv before any application object exists. The
 * other functions each act on one request and report it through say as a "kavo: " line on stdout
 * or stderr. --version prints the version that nameTheProgram sets, so nameTheProgram has to run
 * before readCommandLine.
 */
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

// The option names are given without dashes. Later lookups go through the QCommandLineOption
// objects built from these names, not through the strings themselves.
const char kOnce[] = "once";
const char kAutostart[] = "autostart";

// Adds the "kavo: " prefix and a newline. qPrintable converts the text to the local 8-bit encoding
// for fputs.
void say(FILE* stream, const QString& line) {
    std::fputs(qPrintable(QStringLiteral("kavo: ") + line + QLatin1Char('\n')), stream);
}

// The options QGuiApplication, QApplication and the X11 platform take out
// of the arguments for themselves. kavo reads the command line on a core
// application, before the windowed program exists, so it knows them by name;
// the windowed program only sees what Qt left.
QList<QCommandLineOption> qtOptions() {
    // The first group is declared with a value, so "-style fusion" consumes "fusion" instead of
    // leaving it behind as a stray positional argument. The second group is made of plain flags.
    QList<QCommandLineOption> options;
    for (const char* name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry",
          "title", "icon", "name", "visual"})
        options.append(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"})
        options.append(QCommandLineOption(QLatin1String(name)));
    return options;
}

}  // namespace

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("kavo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KAVO_VERSION));
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

bool namesDisplay(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        QByteArray argument(argv[i]);
        // Only the whole argument is compared. The option's value then comes as the next argument
        // and is not looked at here.
        if (argument.startsWith("--")) argument.remove(0, 1);  // as Qt reads its options
        if (argument == "-platform" || argument == "-display") return true;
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
    // The help text shows the actual data folder path from platform::dataFolder().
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
    // Qt's options are written with one dash (-platform, -style=fusion): read
    // as words, not as bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // HiddenFromHelp keeps --help listing only kavo's own options, while Qt's options are still
    // accepted.
    for (QCommandLineOption& option : qtOptions()) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // A mistaken argument: Qt's own line, then where the options are listed.
    if (!parser.parse(QCoreApplication::arguments())) {
        // parse is called before process so that a bad argument is reported in kavo's own form,
        // with the prefix and a hint line, and ends with status 1. process then handles only
        // --help and --version.
        say(stderr, parser.errorText());
        std::fputs("Try 'kavo --help' for more information.\n", stderr);
        std::exit(1);
    }
    parser.process(app);  // --help and --version print and end here

    CommandLine command;
    command.once = parser.isSet(once);
    command.dataFolder = parser.isSet(dataFolder);
    // autostart is only set when the option is given. This lets a caller tell "not asked" apart
    // from "off". Any value other than on or off, for example "yes", prints a line and exits with
    // status 1.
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

void refuseWithoutDisplay() {
    say(stderr, QStringLiteral("no display here (DISPLAY and WAYLAND_DISPLAY are unset): the "
                               "windows need a desktop session; kavo --once runs without them"));
}

int switchStartAtLogin(bool on) {
    // The file name is fetched before the call so that the failure message can name it, for
    // writing as well as for removing.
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

// On failure the message names the folder that could not be used, and false is passed back so the
// caller decides what follows.
bool enterDataFolder() {
    if (platform::enterDataFolder()) return true;
    say(stderr, QStringLiteral("cannot work in %1").arg(platform::dataFolder()));
    return false;
}

}  // namespace app
