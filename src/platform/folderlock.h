#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace platform {

// One holder per working folder across the user's processes: a lock file and
// a local socket in the runtime folder ($XDG_RUNTIME_DIR), named after a hash
// of the folder's canonical path. A lock left by a process that died is taken
// over. Other processes may call the holder and read its answer.
class FolderLock : public QObject {
    Q_OBJECT
public:
    explicit FolderLock(const QString& folder, QObject* parent = nullptr);
    ~FolderLock() override;

    // True when this process holds the folder now. Never waits.
    bool tryHold();
    // The holder answers every call from now on with what answer() returns,
    // run on this thread's event loop. False when the socket cannot be made.
    bool listen(std::function<QByteArray()> answer);
    // Calls the holder and returns its answer: empty when nobody answered in time.
    QByteArray call(int timeoutMs) const;

    QString folder() const { return folder_; }
    QString lockFile() const { return base_ + QStringLiteral(".lock"); }
    QString socketFile() const { return base_ + QStringLiteral(".socket"); }

private:
    QString folder_;
    QString base_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace platform
