#include "platform/filesystem.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "platform/settings.h"

namespace platform {

namespace {

QString& settingsApp() {
    static QString app = kSettingsApp;
    return app;
}

const QString kDrivesSection = QStringLiteral("Drives");

using DriveMap = QMap<QChar, QString>;  // upper-case letter -> cleaned absolute host folder

bool isDriveLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Z: stays "/" so that every host path has a drive form.
DriveMap readDriveMap() {
    DriveMap map;
    map.insert(QLatin1Char('C'), QDir::cleanPath(QDir::homePath()));
    for (const auto& [key, folder] : GetAllSettings(settingsApp(), kDrivesSection)) {
        const bool letterKey =
            (key.size() == 1 || (key.size() == 2 && key[1] == QLatin1Char(':'))) &&
            isDriveLetter(key[0]);
        if (!letterKey || !QDir::isAbsolutePath(folder)) continue;
        map.insert(key[0].toUpper(), QDir::cleanPath(folder));
    }
    map.insert(QLatin1Char('Z'), QStringLiteral("/"));
    return map;
}

// The map a HeldDrives holds, while one lives.
thread_local const DriveMap* heldMap = nullptr;

// Read at each call: the settings and the home folder may change while the
// program runs. A HeldDrives keeps one reading for a while.
DriveMap driveMap() { return heldMap ? *heldMap : readDriveMap(); }

QString toProgramPath(const DriveMap& map, const QString& host) {
    const QString path = QDir::cleanPath(QFileInfo(host).absoluteFilePath());
    QChar best;
    QString bestFolder;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& folder = it.value();
        const bool inside = path == folder || folder == QLatin1String("/") ||
                            path.startsWith(folder + QLatin1Char('/'));
        if (inside && (best.isNull() || folder.size() > bestFolder.size())) {
            best = it.key();
            bestFolder = folder;
        }
    }
    QString rest = path.mid(bestFolder.size());
    while (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(best) + QStringLiteral(":\\") + rest;
}

bool refusedComponent(const QString& component) {
    for (QChar c : component) {
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c)) return true;
    }
    return false;
}

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw FsError((path + QStringLiteral(": ") + why).toStdString());
}

}  // namespace

void FileSystem::setSettingsApp(const QString& app) { settingsApp() = app; }

QString FileSystem::hostPath(const QString& path) {
    if (path.isEmpty()) refuse(path, QStringLiteral("empty path"));
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
        refuse(path, QStringLiteral("network paths are not supported"));

    const DriveMap map = driveMap();
    // The working folder answers for everything the path leaves out, as on
    // Windows: "\x" is on the working folder's drive, "x" inside the working
    // folder, and "D:x" in the working folder when that is on D:, else D:\x.
    // The working folder's own names are taken as they are (the user chose
    // where to start); only the names the path brings are checked.
    const QString workingFolder = QDir::cleanPath(QDir::currentPath());
    const QChar workingDrive = toProgramPath(map, workingFolder)[0];
    QChar drive;
    QString rest;
    bool inWorkingFolder = false;
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && isDriveLetter(path[0])) {
        drive = path[0].toUpper();
        rest = path.mid(2);
        inWorkingFolder = drive == workingDrive && (rest.isEmpty() || !isSeparator(rest[0]));
    } else {
        drive = workingDrive;
        rest = path;
        inWorkingFolder = !isSeparator(path[0]);
    }

    const QString folder = map.value(drive);
    if (folder.isEmpty()) refuse(path, QStringLiteral("drive %1: is not mapped").arg(drive));

    QStringList parts;
    if (inWorkingFolder)
        parts = workingFolder.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);

    // Split by hand: a regular expression matches nothing in a text that is
    // not valid UTF-16 (a lone surrogate), and the whole rest, "..", "/"
    // and all, would then pass as one name.
    QString slashed = rest;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& component : slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".")) continue;
        if (component == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();  // never above the drive's root
            continue;
        }
        if (refusedComponent(component)) refuse(path, QStringLiteral("name not allowed"));
        parts << component;
    }
    if (parts.isEmpty()) return folder;
    return (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') +
           parts.join(QLatin1Char('/'));
}

QString FileSystem::programPath(const QString& hostPath) {
    return toProgramPath(driveMap(), hostPath);
}

namespace {

// Links resolved; a file not there yet keeps its name under its folder's path.
QString resolved(const QString& host) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(host).absoluteFilePath()));
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty()) return whole;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

}  // namespace

bool FileSystem::sameHostFile(const QString& hostA, const QString& hostB) {
    if (resolved(hostA) == resolved(hostB)) return true;
    struct stat a {};
    struct stat b {};
    return ::stat(QFile::encodeName(hostA).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(hostB).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

QStringList FileSystem::drives() {
    QStringList result;
    const DriveMap map = driveMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result << QString(it.key()) + QLatin1Char(':');
    return result;
}

QString FileSystem::driveFolder(const QString& drive) {
    const bool designation = (drive.size() == 2 || (drive.size() == 3 && isSeparator(drive[2]))) &&
                             isDriveLetter(drive[0]) && drive[1] == QLatin1Char(':');
    if (!designation) return QString();
    return driveMap().value(drive[0].toUpper());
}

namespace {

// The host path, or empty for a name that cannot exist here.
QString hostOrEmpty(const QString& path) {
    try {
        return FileSystem::hostPath(path);
    } catch (const FsError&) {
        return QString();
    }
}

}  // namespace

bool FileSystem::FileExists(const QString& path) {
    const QString host = hostOrEmpty(path);
    return !host.isEmpty() && QFileInfo(host).isFile();
}

bool FileSystem::FolderExists(const QString& path) {
    const QString host = hostOrEmpty(path);
    return !host.isEmpty() && QFileInfo(host).isDir();
}

void FileSystem::DeleteFile(const QString& path) {
    const QString host = hostPath(path);
    if (!QFileInfo(host).isFile()) refuse(path, QStringLiteral("file not found"));
    QFile file(host);
    if (!file.remove()) refuse(path, file.errorString());
}

void FileSystem::CreateFolder(const QString& path) {
    const QString host = hostPath(path);
    if (QFileInfo::exists(host)) refuse(path, QStringLiteral("already exists"));
    if (!QDir().mkdir(host)) refuse(path, QStringLiteral("cannot create the folder"));
}

void FileSystem::AppendLine(const QString& path, const QString& line) {
    QFile file(hostPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) refuse(path, file.errorString());
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) refuse(path, file.errorString());
}

struct FileSystem::HeldDrives::Map {
    DriveMap drives;
    const DriveMap* outer;  // the hold this one is inside of, if any
};

FileSystem::HeldDrives::HeldDrives() : map_(new Map{driveMap(), heldMap}) {
    heldMap = &map_->drives;
}

FileSystem::HeldDrives::~HeldDrives() { heldMap = map_->outer; }

}  // namespace platform
