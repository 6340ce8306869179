/*
 * Gives one process at a time the hold on a folder and lets others ask it for an answer. The
 * constructor resolves the folder, derives names in the runtime folder from a hash of it, and
 * binds the lock file. tryHold takes the lock without waiting. Only the holder may listen: each
 * caller on the socket gets one newline-ended answer. call connects, reads until that newline or
 * the timeout, and strips it.
 */
#include "platform/folderlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace platform {

namespace {

// canonicalFilePath is empty for a folder not there yet, so the absolute path is used instead.
QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The user's runtime folder (mode 0700, emptied at logout).
QString runtimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

// The first 16 hex digits of a SHA-256 of the canonical path, so every spelling of one folder
// gives the same lock and socket names.
QString baseName(const QString& folder) {
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return runtimeFolder() + QStringLiteral("/kavo-") + QString::fromLatin1(hash);
}

}  // namespace

FolderLock::FolderLock(const QString& folder, QObject* parent)
    : QObject(parent),
      folder_(canonicalFolder(folder)),
      base_(baseName(folder_)),
      lock_(lockFile()) {
    // Only a dead holder makes a lock stale, however long a round runs.
    lock_.setStaleLockTime(0);
}

FolderLock::~FolderLock() {
    delete server_;  // removes the socket file before the lock goes
}

// Already holding counts as holding; tryLock(0) never waits.
bool FolderLock::tryHold() { return lock_.isLocked() || lock_.tryLock(0); }

bool FolderLock::listen(std::function<QByteArray()> answer) {
    if (!lock_.isLocked()) return false;
    delete server_;
    server_ = new QLocalServer();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Reached only while holding the lock, so a socket file here was left by an earlier holder.
    QLocalServer::removeServer(socketFile());  // left by a holder that died
    connect(server_, &QLocalServer::newConnection, this, [this, answer] {
        while (QLocalSocket* caller = server_->nextPendingConnection()) {
            connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            // The trailing newline lets call tell a whole answer from a cut one.
            caller->write(answer() + '\n');
            caller->disconnectFromServer();
        }
    });
    return server_->listen(socketFile());
}

QByteArray FolderLock::call(int timeoutMs) const {
    QElapsedTimer timer;
    timer.start();
    QLocalSocket holder;
    holder.connectToServer(socketFile());
    if (!holder.waitForConnected(timeoutMs)) return {};
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0 || !holder.waitForReadyRead(left)) break;
        reply += holder.readAll();
    }
    // The holder may answer and close before the first wait.
    reply += holder.readAll();
    // A reply without its newline counts as no answer: empty.
    return reply.endsWith('\n') ? reply.chopped(1) : QByteArray();
}

}  // namespace platform
