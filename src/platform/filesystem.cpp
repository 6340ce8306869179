#include "platform/filesystem.h"

// Placeholder until the file system layer lands.
namespace platform {
void FileSystem::setSettingsApp(const QString&) {}
QString FileSystem::hostPath(const QString& path) { return path; }
QString FileSystem::programPath(const QString& hostPath) { return hostPath; }
QStringList FileSystem::drives() { return {}; }
QString FileSystem::driveFolder(const QString&) { return {}; }
bool FileSystem::FileExists(const QString&) { return false; }
bool FileSystem::FolderExists(const QString&) { return false; }
void FileSystem::DeleteFile(const QString&) { throw FsError("not built"); }
void FileSystem::CreateTextFile(const QString&, bool) { throw FsError("not built"); }
void FileSystem::CreateFolder(const QString&) { throw FsError("not built"); }
void FileSystem::AppendLine(const QString&, const QString&) { throw FsError("not built"); }
void FileSystem::WriteFile(const QString&, const QByteArray&) { throw FsError("not built"); }
}  // namespace platform
