#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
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
// what a plain new file would get. The program never changes its umask, so it
// is read once.
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

QByteArray encoded(const QString& hostPath) { return QFile::encodeName(hostPath); }

// Links an open file, named or not, under name; false (errno set) when it
// cannot, EEXIST when the name is taken.
bool giveName(int fd, const QByteArray& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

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
// Fills existing with what is there now (links followed), if anything.
bool readOnly(const QByteArray& targetHost, struct stat& existing, bool& exists) {
    exists = ::stat(targetHost.constData(), &existing) == 0;
    return exists && S_ISREG(existing.st_mode) &&
           (!(existing.st_mode & S_IWUSR) || ::access(targetHost.constData(), W_OK) != 0);
}

// Small pieces are gathered up to this much before they go to the part file:
// the pieces a transfer hands over are small, and a picture then takes one
// write. Pieces from kWriteDirect on go to the file as they are.
constexpr qsizetype kWriteBuffer = 256 * 1024;
constexpr qsizetype kWriteDirect = 64 * 1024;

}  // namespace

AtomicWriter::AtomicWriter(const QString& target)
    : targetHost_(FileSystem::hostPath(target)), target_(encoded(targetHost_)) {
    struct stat existing {};
    bool exists = false;
    if (readOnly(target_, existing, exists)) fail(target, QStringLiteral("the file is read-only"));
    if (exists && S_ISDIR(existing.st_mode)) fail(target, QStringLiteral("a folder has that name"));
    const QFileInfo info(targetHost_);
    if (nameBytes(info.fileName()) > kNameMax) fail(target, QStringLiteral("name too long"));
    folder_ = info.absolutePath();
    partPrefix_ = partPrefix(info.fileName());
    // A file without a name until it is whole: a run killed meanwhile leaves
    // nothing behind. Where the file system cannot, a named one.
    fd_ = ::open(encoded(folder_).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) nameThePart();
    if (fd_ < 0) fail(target, lastError());
}

AtomicWriter::~AtomicWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !part_.isEmpty()) ::unlink(part_.constData());
}

// Gives the part file its name beside the target: a new named file, or the
// unnamed one linked there.
void AtomicWriter::nameThePart() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray stem = encoded(folder_ + QLatin1Char('/') + partPrefix_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = stem;
        for (qsizetype i = 0; i < kRandomChars; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const bool made =
            fd_ < 0
                ? (fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) >= 0
                : giveName(fd_, name);
        if (made) {
            part_ = name;
            return;
        }
        if (errno != EEXIST) fail(targetHost_, lastError());
    }
    fail(targetHost_, QStringLiteral("no free temporary name"));
}

QString AtomicWriter::partHostPath() {
    if (committed_) return QString();
    if (part_.isEmpty()) nameThePart();
    return QFile::decodeName(part_);
}

void AtomicWriter::writeAll(const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(partHostPath(), n < 0 ? lastError() : QStringLiteral("nothing written"));
        data += n;
        size -= n;
    }
}

void AtomicWriter::write(QByteArrayView bytes) {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    if (bytes.size() >= kWriteDirect) {
        flushPending();
        writeAll(bytes.data(), bytes.size());
    } else {
        pending_.append(bytes);
        if (pending_.size() >= kWriteBuffer) flushPending();
    }
    written_ += bytes.size();
}

void AtomicWriter::flushPending() {
    writeAll(pending_.constData(), pending_.size());
    pending_.truncate(0);  // the room stays for the next pieces
}

void AtomicWriter::commit() {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    flushPending();
    struct stat existing {};
    bool exists = false;
    if (readOnly(target_, existing, exists))
        fail(targetHost_, QStringLiteral("the file is read-only"));
    const mode_t mode =
        exists && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(fd_, mode) != 0) fail(targetHost_, lastError());
    // An unnamed part becomes the target in one step when there is none yet;
    // otherwise rename(2) replaces the target in one step.
    bool placed = false;
    if (part_.isEmpty() && !exists) {
        placed = giveName(fd_, target_);
        if (!placed && errno != EEXIST && errno != ENOENT) fail(targetHost_, lastError());
    }
    if (!placed) {
        if (part_.isEmpty()) nameThePart();
        if (std::rename(part_.constData(), target_.constData()) != 0)
            fail(targetHost_, lastError());
    }
    ::close(fd_);
    fd_ = -1;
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
