#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// The program's paths are Windows-style texts (drive letter, colon,
// backslashes). Here they map to host folders: a drive letter, in either case,
// maps to a folder (C: = the home folder, Z: = / always, others - and another
// C: - from the settings section "Drives" of the program's settings file,
// key = the letter, value = an absolute host folder); "\" and "/" separate
// components; a bare name is relative to the working folder of the moment and
// "\x" lies on the working folder's drive; ".." stops at a drive's root. A
// component that Windows would refuse (<>:"|?* or a control character) and a
// network path ("\\server\share") are refused.
namespace platform {

class FsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileSystem {
public:
    // Settings application whose "Drives" section adds drive letters.
    static void setSettingsApp(const QString& app);

    static QString hostPath(const QString& path);         // throws FsError when refused or unmapped
    static QString programPath(const QString& hostPath);  // a host path back in drive form
    static QStringList drives();                          // "C:", "Z:", and configured ones, sorted
    // Whether two host paths lead to one file: the same path once cleaned, the
    // same path once links are resolved (for a file not there yet, its
    // folder's), or the same file on disk (a hard link, a file system that
    // ignores case).
    static bool sameHostFile(const QString& hostA, const QString& hostB);
    static QString driveFolder(const QString& drive);  // host folder of "X:", empty when unknown

    static bool FileExists(const QString& path);  // false for folders and refused names
    static bool FolderExists(const QString& path);
    static void DeleteFile(const QString& path);    // throws FsError
    static void CreateFolder(const QString& path);  // one level; throws when it cannot be made

    static void AppendLine(const QString& path, const QString& line);  // line + CRLF; throws

    // The drive letters are read from the settings at every call, so a change
    // is seen at once. While a HeldDrives lives, paths on this thread use the
    // drives as they were when it was made: work that resolves many paths of
    // one place (the pictures of a page) reads the settings once.
    class HeldDrives {
    public:
        HeldDrives();
        ~HeldDrives();
        HeldDrives(const HeldDrives&) = delete;
        HeldDrives& operator=(const HeldDrives&) = delete;

    private:
        struct Map;
        std::unique_ptr<Map> map_;
    };
};

}  // namespace platform
