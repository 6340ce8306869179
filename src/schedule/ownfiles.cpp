/*
 * Lists the host paths of the program's own files and tells whether a download target resolves to
 * one of them: isOwnFile resolves the target once, then compares it with each path hostPaths
 * gives, by file identity rather than by text.
 */
#include "schedule/ownfiles.h"

#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/schedule.h"

namespace ownfiles {

using platform::FileSystem;

QStringList hostPaths() {
    QStringList paths;
    for (const QString& name :
         {schedule::kDefaultFileName, schedule::storedName(), kLogFile, kLastRoundFile}) {
        // storedName gives "" when no name is stored, and that name is skipped rather than
        // resolved.
        if (name.isEmpty()) continue;
        try {
            paths << FileSystem::hostPath(name);
        } catch (const platform::FsError&) {
            // a stored name the file system refuses names no file
        }
    }
    paths << platform::settingsFilePath(schedule::kSettingsApp);
    return paths;
}

bool isOwnFile(const QString& target) {
    QString host;
    try {
        host = FileSystem::hostPath(target);
    } catch (const platform::FsError&) {
        return false;
    }
    for (const QString& own : hostPaths())
        if (FileSystem::sameHostFile(host, own)) return true;
    return false;
}

}  // namespace ownfiles
