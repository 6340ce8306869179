#include "pickers/rules/targetpath.h"

namespace targetpath {

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");
const QString kPrincipal = QStringLiteral("principal.htm");

bool isDotSegment(const QString& segment) {
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

}  // namespace

QString urlBoxRule(const QString& text) {
    if (text.startsWith(kHttp) || text.startsWith(kHttps)) return text;
    return kHttp;
}

QString defaultTarget(const QString& url) {
    // The walk starts after the prefix; a text without one is walked from its
    // eighth character, as the URL box rule never lets such a text stay.
    const qsizetype start = url.startsWith(kHttps) ? kHttps.size() : kHttp.size();
    QString rest = url.mid(start);
    // A port after the host names the host's folder "host+port", the way wget
    // names such folders for Windows file systems, which refuse ":".
    const qsizetype hostEnd = rest.indexOf(QLatin1Char('/'));
    for (qsizetype i = 0; i < (hostEnd < 0 ? rest.size() : hostEnd); ++i)
        if (rest[i] == QLatin1Char(':')) rest[i] = QLatin1Char('+');
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));

    // "." and ".." would lead out of the download root once the target is a path;
    // a backslash typed in the address separates segments just the same.
    QStringList kept;
    for (const QString& segment : rest.split(QLatin1Char('\\'))) {
        if (!isDotSegment(segment)) kept << segment;
    }
    QString target = kDownloadRoot + QLatin1Char('\\') + kept.join(QLatin1Char('\\'));
    // An address ending in "/" names no file, nor does one whose host is only
    // dots: the folder's principal page.
    if (target.endsWith(QLatin1Char('\\'))) target += kPrincipal;
    return target;
}

std::optional<Split> split(const QString& target) {
    const qsizetype last = target.lastIndexOf(QLatin1Char('\\'));
    if (last < 0) return std::nullopt;
    return Split{target.left(last + 1), target.mid(last + 1)};
}

bool hasDriveRoot(const QString& target) {
    if (target.size() < 3) return false;
    const QChar letter = target[0];
    const bool isLetter = (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z')) ||
                          (letter >= QLatin1Char('a') && letter <= QLatin1Char('z'));
    return isLetter && target[1] == QLatin1Char(':') && target[2] == QLatin1Char('\\');
}

QStringList foldersOf(const QString& folderPart) {
    QStringList folders;
    if (!hasDriveRoot(folderPart)) return folders;
    QString path = folderPart.left(3);
    for (qsizetype i = 3; i < folderPart.size(); ++i) {
        path += folderPart[i];
        if (folderPart[i] == QLatin1Char('\\')) folders << path;
    }
    return folders;
}

bool hasInvalidFileChars(const QString& fileName) {
    for (QChar c : fileName) {
        if (QStringLiteral("?&*%=").contains(c)) return true;
    }
    return false;
}

}  // namespace targetpath
