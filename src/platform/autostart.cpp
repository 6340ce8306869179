/*
 * Builds a desktop entry that starts the program at login, and writes it to or removes it from the
 * user's autostart folder. autostartEntry escapes the program path twice: once as an Exec argument
 * and once as a key value. setStartAtLogin writes the result through a save file, so a failed
 * write never leaves half an entry.
 */
#include "platform/autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/datafolder.h"

namespace platform {

namespace {

// A value of a desktop entry key: backslashes and line ends escaped.
QString entryValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else
            value += c;
    }
    // Only a leading space needs escaping, as \s. Spaces elsewhere stay as they are.
    if (value.startsWith(QLatin1Char(' '))) value.replace(0, 1, QLatin1String("\\s"));
    return value;
}

// One argument of the Exec key: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' is doubled, since
// a single one starts a field code.
QString execArgument(const QString& argument) {
    // Every character that gets escaped is also reserved, so escaping only ever happens inside
    // quotes. Example: a\b becomes "a\\b" here, and entryValue then doubles each backslash again
    // in the file.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    QString text;
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        text += c;
        if (c == QLatin1Char('%')) text += c;
    }
    return quote ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

}  // namespace

QString autostartFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/org.example.Kavo.desktop");
}

// Only the file's presence counts; its content is not read.
bool startsAtLogin() { return QFileInfo::exists(autostartFile()); }

QString autostartEntry(const QString& program) {
    const QString exec =
        execArgument(program) + QStringLiteral(" --") + QLatin1String(kDataFolderOption);
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=KAVO\n"
               "Comment=Fetch web pages and their pictures at the hours you choose\n"
               "Exec=%1\n"
               "TryExec=%2\n"
               "Icon=org.example.Kavo\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(entryValue(exec), entryValue(program));
}

bool setStartAtLogin(bool on) {
    const QString file = autostartFile();
    // Turning off succeeds when there is no entry to remove.
    if (!on) return !QFileInfo::exists(file) || QFile::remove(file);
    if (!QDir().mkpath(QFileInfo(file).path())) return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit(). commit() also
    // fails when any write failed, which leaves the old entry in place.
    QSaveFile entry(file);
    if (!entry.open(QIODevice::WriteOnly)) return false;
    entry.write(autostartEntry(
                    qEnvironmentVariable(kProgramVariable, QCoreApplication::applicationFilePath()))
                    .toUtf8());
    return entry.commit();
}

}  // namespace platform
