/*
 * Makes each missing level of a target's folder part in turn through the file system layer, once
 * the part is found to begin with a drive root.
 */
#include "pickers/folders.h"

#include "pickers/rules/targetpath.h"
#include "platform/filesystem.h"

namespace folders {

void create(const QString& folderPart) {
    using platform::FileSystem;
    if (!targetpath::hasDriveRoot(folderPart))
        throw platform::FsError((folderPart + QStringLiteral(": no drive root")).toStdString());
    for (const QString& folder : targetpath::foldersOf(folderPart)) {
        if (!FileSystem::FolderExists(folder)) FileSystem::CreateFolder(folder);
    }
}

}  // namespace folders
