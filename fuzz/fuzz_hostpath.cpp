// Program paths (drive letters, backslashes) mapped to host paths: whatever
// the text, a path is refused or lands inside its drive's folder, and maps
// back to the same place.

#include "fuzztext.h"
#include "platform/filesystem.h"

using platform::FileSystem;
using platform::FsError;

namespace {
QString home;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    home = fuzztext::privateHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString path = fuzztext::restAsText(in);
    QString host;
    try {
        host = FileSystem::hostPath(path);
    } catch (const FsError&) {
        return 0;
    }
    if (!QDir::isAbsolutePath(host) || QDir::cleanPath(host) != host)
        fuzztext::broken("host path is absolute and clean", path, host);
    // Only Z: reaches the whole host; everything else stays in the home folder (C:).
    const bool onZ =
        path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].toUpper() == QLatin1Char('Z');
    if (!onZ && host != home && !host.startsWith(home + QLatin1Char('/')))
        fuzztext::broken("a path stays on its drive", path, host);
    const QString back = FileSystem::programPath(host);
    QString again;
    try {
        again = FileSystem::hostPath(back);
    } catch (const FsError&) {
        fuzztext::broken("the drive form of a host path is accepted", path, back);
    }
    if (again != host) fuzztext::broken("drive form maps back to the same host path", path, again);
    return 0;
}
