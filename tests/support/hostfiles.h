#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers for tests that look at files on disk the way a later run would.
namespace sandbox {

QByteArray readBytes(const QString& hostPath);  // empty when missing
void writeBytes(const QString& hostPath, const QByteArray& bytes);
QStringList entriesOf(const QString& hostFolder);  // names, sorted, without . and ..

// How many of this process's open descriptors refer to the file.
int openDescriptorsTo(const QString& hostPath);

// Root passes over file modes. While one of these lives, the calling thread
// sets aside the capabilities that allow it, so a mode-000 file is unreadable
// and a mode-555 folder read-only, as for an ordinary user.
class ModesEnforced {
public:
    ModesEnforced();
    ~ModesEnforced();
    ModesEnforced(const ModesEnforced&) = delete;
    ModesEnforced& operator=(const ModesEnforced&) = delete;
    bool active() const { return active_; }  // false: the modes could not be made to bind

private:
    bool active_ = false;
    bool dropped_ = false;
    unsigned savedEffective_ = 0;
};

}  // namespace sandbox
