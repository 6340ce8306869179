#pragma once

#include <QString>

// Folder creation for a target's folder part ("C:\a\b\"), through the file
// system layer.
namespace folders {

// Makes every missing level, outermost first; existing ones are left alone.
// Throws platform::FsError when the part has no drive root (its folders would
// land relative to the working folder) or a level cannot be made (a file of
// that name, a name the file system refuses). Levels made before a failure stay.
void create(const QString& folderPart);

}  // namespace folders
