#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/filesystem.h"

namespace platform {

namespace {

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw FsError((path + QStringLiteral(": ") + why).toStdString());
}

// The part file is made private (0600); the target gets what it had before, or
// what a plain new file would get.
QFileDevice::Permissions targetPermissions(const QString& targetHost) {
    const QFileInfo existing(targetHost);
    if (existing.isFile()) return existing.permissions();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) permissions |= QFileDevice::WriteOther;
    return permissions;
}

// The longest file name, in bytes, that the usual file systems take.
constexpr qsizetype kNameMax = 255;
constexpr qsizetype kRandomChars = 6;  // the XXXXXX of the temporary name

qsizetype nameBytes(const QString& name) { return QFile::encodeName(name).size(); }

// The temporary name beside a target, without its random end: "<name>.kavopart-".
// When that would not fit, the name is cut short and a digest of the whole name
// follows it, so the temporary name fits whenever the target's own name does
// and still belongs to that one target.
QString partPrefix(const QString& targetName) {
    const QString plain = targetName + AtomicWriter::kPartMarker;
    if (nameBytes(plain) + kRandomChars <= kNameMax) return plain;
    const QByteArray digest =
        QCryptographicHash::hash(targetName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QString tail = QLatin1Char('.') + QString::fromLatin1(digest) + AtomicWriter::kPartMarker;
    QString cut = targetName;
    while (!cut.isEmpty() && nameBytes(cut + tail) + kRandomChars > kNameMax) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);  // never half a character
    }
    return cut + tail;
}

bool isPartOf(const QString& name, const QString& targetName) {
    const QString prefix = partPrefix(targetName);
    if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomChars) return false;
    for (QChar c : QStringView(name).mid(prefix.size()))
        if (!c.isLetterOrNumber() || c.unicode() > 127) return false;
    return true;
}

// A target made read-only is left alone, as a delete of it would fail on
// Windows; the owner's write bit counts even for a user whom modes do not bind.
bool readOnly(const QString& targetHost) {
    const QFileInfo info(targetHost);
    return info.isFile() && (!info.permissions().testFlag(QFileDevice::WriteOwner) ||
                             ::access(QFile::encodeName(targetHost).constData(), W_OK) != 0);
}

}  // namespace

AtomicWriter::AtomicWriter(const QString& target) : targetHost_(FileSystem::hostPath(target)) {
    const QFileInfo info(targetHost_);
    if (info.isDir()) fail(target, QStringLiteral("a folder has that name"));
    if (readOnly(targetHost_)) fail(target, QStringLiteral("the file is read-only"));
    if (nameBytes(info.fileName()) > kNameMax) fail(target, QStringLiteral("name too long"));
    part_ = std::make_unique<QTemporaryFile>(info.absolutePath() + QLatin1Char('/') +
                                             partPrefix(info.fileName()) +
                                             QString(kRandomChars, QLatin1Char('X')));
    if (!part_->open()) fail(target, part_->errorString());
}

AtomicWriter::~AtomicWriter() = default;  // an uncommitted part file removes itself

QString AtomicWriter::partHostPath() const { return committed_ ? QString() : part_->fileName(); }

void AtomicWriter::write(QByteArrayView bytes) {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    if (part_->write(bytes.data(), bytes.size()) != bytes.size()) fail(part_->fileName(), part_->errorString());
    written_ += bytes.size();
}

void AtomicWriter::commit() {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    if (!part_->flush()) fail(part_->fileName(), part_->errorString());
    if (readOnly(targetHost_)) fail(targetHost_, QStringLiteral("the file is read-only"));
    part_->setPermissions(targetPermissions(targetHost_));
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing one.
    if (std::rename(QFile::encodeName(part_->fileName()).constData(),
                    QFile::encodeName(targetHost_).constData()) != 0)
        fail(targetHost_, QString::fromLocal8Bit(std::strerror(errno)));
    part_->setAutoRemove(false);
    part_->close();
    committed_ = true;
}

int AtomicWriter::removeStale(const QString& target) {
    const QFileInfo info(FileSystem::hostPath(target));
    QDir folder = info.absoluteDir();
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartOf(name, info.fileName()) && folder.remove(name)) ++removed;
    }
    return removed;
}

FileReader::FileReader(const QString& path) : file_(FileSystem::hostPath(path)) {
    if (!QFileInfo(file_.fileName()).isFile()) fail(path, QStringLiteral("file not found"));
    if (!file_.open(QIODevice::ReadOnly)) fail(path, file_.errorString());
}

QByteArray FileReader::read(qint64 maxBytes) {
    QByteArray bytes(qBound<qint64>(0, maxBytes, file_.bytesAvailable()), Qt::Uninitialized);
    const qint64 got = file_.read(bytes.data(), bytes.size());
    if (got < 0) fail(file_.fileName(), file_.errorString());
    bytes.truncate(got);
    return bytes;
}

}  // namespace platform
