#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Rules that tie a web address to a target file and a target text to folders.
// Targets are Windows-style texts: a drive root ("C:\"), folders separated by
// "\", then the file name.
namespace targetpath {

inline const QString kDownloadRoot = QStringLiteral("c:\\KAVODownloads");

// The URL box keeps a text beginning with "http://" or "https://"; anything
// else becomes "http://".
QString urlBoxRule(const QString& text);

// The target proposed for an address: the download root, the host (a port
// after it as "host+port"), then the path with "/" turned into "\"
// ("principal.htm" when that names no file: an address ending in "/", or a
// host of dots only). Dot segments are dropped so the target stays under the
// root.
QString defaultTarget(const QString& url);

// Split at the last backslash; none when the target has no backslash.
struct Split {
    QString folder;  // up to and including the last backslash
    QString file;    // after it (may be empty)
};
std::optional<Split> split(const QString& target);

// True when the target begins with a drive letter, ":" and "\".
bool hasDriveRoot(const QString& target);

// The folders a folder part needs, outermost first, each ending in "\"
// ("C:\a\b\" gives "C:\a\", "C:\a\b\"). A part of three characters or fewer
// needs none; a part without a drive root gives none either, since its folders
// would land relative to the working folder (callers refuse such targets).
QStringList foldersOf(const QString& folderPart);

// "?", "&", "*", "%" or "=" in a file name.
bool hasInvalidFileChars(const QString& fileName);

}  // namespace targetpath
