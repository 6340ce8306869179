// The target rules on any text: the URL box keeps its prefix, a proposed
// target never leads out of the download root on disk, and a split and the
// folders of a target fit back together.

#include "pickers/rules/targetpath.h"
#include "fuzztext.h"
#include "platform/filesystem.h"

namespace {
// Set once before any input, after privateHome has pointed HOME at a temporary folder. The host
// path of the download root is expected under it, so no user folder is involved.
QString downloadRoot;  // host folder of the download root
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    downloadRoot = fuzztext::privateHome() + QStringLiteral("/KAVODownloads");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString text = fuzztext::restAsText(in);

    const QString box = targetpath::urlBoxRule(text);
    if (!box.startsWith(QLatin1String("http://")) && !box.startsWith(QLatin1String("https://")))
        fuzztext::broken("the URL box keeps its prefix", text, box);
    if (targetpath::urlBoxRule(box) != box)
        fuzztext::broken("the URL box rule leaves its own result alone", text, box);

    // Both the raw text and the URL box result are checked, so defaultTarget is tested on
    // addresses with and without the box rule applied.
    for (const QString& address : {text, box}) {
        const QString target = targetpath::defaultTarget(address);
        if (!target.startsWith(targetpath::kDownloadRoot + QLatin1Char('\\')))
            fuzztext::broken("a proposed target begins with the download root", address, target);
        QString host;
        try {
            host = platform::FileSystem::hostPath(target);
        } catch (const platform::FsError&) {
            // continue skips the under-root check for this address only; the other address is
            // still checked.
            continue;  // a name the file system refuses: the save reports it
        }
        if (host != downloadRoot && !host.startsWith(downloadRoot + QLatin1Char('/')))
            fuzztext::broken("a proposed target stays under the download root", address, host);
    }

    // A split exists exactly when the text holds a backslash. The conditions below place it at the
    // last backslash: "C:\a\b.jpg" gives folder "C:\a\" and file "b.jpg".
    const std::optional<targetpath::Split> parts = targetpath::split(text);
    if (parts.has_value() != text.contains(QLatin1Char('\\')))
        fuzztext::broken("a target splits when it has a backslash", text, QString());
    if (!parts) return 0;
    if (parts->folder + parts->file != text || !parts->folder.endsWith(QLatin1Char('\\')) ||
        parts->file.contains(QLatin1Char('\\')))
        fuzztext::broken("folder part and file name make the target", text,
                         parts->folder + QStringLiteral(" | ") + parts->file);

    const QStringList folders = targetpath::foldersOf(parts->folder);
    // Starting at 3 means the first folder must be longer than a drive root such as "C:\". Each
    // next folder must be longer than the one before it. For example, "C:\a\b\" yields "C:\a\" (5
    // characters), then "C:\a\b\" (7).
    qsizetype previous = 3;
    for (const QString& folder : folders) {
        if (folder.size() <= previous || !folder.endsWith(QLatin1Char('\\')) ||
            !parts->folder.startsWith(folder))
            fuzztext::broken("folders grow outermost first, each ending in a backslash",
                             parts->folder, folder);
        previous = folder.size();
    }
    // Folders are expected only when the folder part has a drive root and goes beyond it; "C:\"
    // alone, of size 3, needs none. When folders are expected, the last one must be the whole
    // folder part.
    const bool needsFolders = targetpath::hasDriveRoot(parts->folder) && parts->folder.size() > 3;
    if (needsFolders != !folders.isEmpty() || (needsFolders && folders.last() != parts->folder))
        fuzztext::broken("the last folder is the folder part", parts->folder,
                         folders.join(QLatin1Char('|')));

    bool refused = false;
    // refused is true when the file name holds any of ? & * % =. hasInvalidFileChars must agree
    // both ways, refusing those characters and nothing else.
    for (QChar c : parts->file) refused = refused || QStringLiteral("?&*%=").contains(c);
    if (targetpath::hasInvalidFileChars(parts->file) != refused)
        fuzztext::broken("file names with ? & * % = are refused", parts->file, QString());
    return 0;
}
