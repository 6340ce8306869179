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
#include <utility>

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

bool hasPrefix(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomChars) return false;
    for (QChar c : QStringView(name).mid(prefix.size()))
        if (!c.isLetterOrNumber() || c.unicode() > 127) return false;
    return true;
}

bool isPartOf(const QString& name, const QString& targetName) {
    return hasPrefix(name, partPrefix(targetName));
}

// A number as the writer's users spell it: digits, no leading zero.
bool isNumber(QStringView text) {
    if (text.isEmpty() || text.front() == QLatin1Char('0')) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Set by tests only: parts get names from the start, as where O_TMPFILE fails.
bool namedPartsOnly = false;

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
    if (!namedPartsOnly)
        fd_ = ::open(encoded(folder_).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && (namedPartsOnly || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        nameThePart();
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

void AtomicWriter::commit() { place(true); }

bool AtomicWriter::commitAsNew() { return place(false); }

void AtomicWriter::setTarget(const QString& target) {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    const QString host = FileSystem::hostPath(target);
    const QFileInfo info(host);
    if (info.absolutePath() != folder_) fail(target, QStringLiteral("not beside ") + targetHost_);
    if (nameBytes(info.fileName()) > kNameMax) fail(target, QStringLiteral("name too long"));
    targetHost_ = host;
    target_ = encoded(host);
    partPrefix_ = partPrefix(info.fileName());
}

// The bytes take the target's name. A new name needs no sync, as no copy can
// be lost there. An existing file is replaced only once the bytes are on the
// disk (a power cut then leaves the old copy or the new one, never an empty
// file); without replace it is left as it is, and the answer is false.
bool AtomicWriter::place(bool replace) {
    if (committed_) fail(targetHost_, QStringLiteral("already committed"));
    flushPending();
    struct stat existing {};
    bool exists = false;
    const bool locked = readOnly(target_, existing, exists);
    if (exists && !replace) return false;
    if (locked) fail(targetHost_, QStringLiteral("the file is read-only"));
    const mode_t mode =
        exists && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : newFileMode();
    if (fd_ >= 0 && ::fchmod(fd_, mode) != 0) fail(targetHost_, lastError());
    bool replacing = exists;
    if (!exists && part_.isEmpty()) {
        // An unnamed part becomes the target in one step, never over a file.
        if (giveName(fd_, target_)) {
            try {
                closePart();
            } catch (const FsError&) {
                ::unlink(target_.constData());  // the name was free: it is again
                throw;
            }
            committed_ = true;
            return true;
        }
        if (errno == EEXIST) {
            if (!replace) return false;
            replacing = true;  // a file took the name meanwhile
        } else if (errno != ENOENT) {
            fail(targetHost_, lastError());
        }
    }
    if (!replace) {
        if (part_.isEmpty()) nameThePart();
        closePart();
        if (!linkNew()) return false;
        committed_ = true;
        return true;
    }
    if (replacing && ::fdatasync(fd_) != 0) fail(targetHost_, lastError());
    if (part_.isEmpty()) nameThePart();
    closePart();
    if (std::rename(part_.constData(), target_.constData()) != 0) fail(targetHost_, lastError());
    committed_ = true;
    return true;
}

// The named part takes the target's name unless a file has it (false).
bool AtomicWriter::linkNew() {
    const char* part = part_.constData();
    const char* target = target_.constData();
    if (::renameat2(AT_FDCWD, part, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) fail(targetHost_, lastError());
    // A file system that cannot rename so: a second name for the part, then
    // the part's own goes.
    if (::link(part, target) == 0) {
        ::unlink(part);
        return true;
    }
    if (errno == EEXIST) return false;
    if (errno != EPERM && errno != EOPNOTSUPP) fail(targetHost_, lastError());
    // Nor link (FAT): the name is looked at just before the rename.
    struct stat there {};
    if (::lstat(target, &there) == 0) return false;
    if (std::rename(part, target) != 0) fail(targetHost_, lastError());
    return true;
}

// A network file system can find at the close that the bytes did not all
// reach it: then nothing is saved.
void AtomicWriter::closePart() {
    if (fd_ < 0) return;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail(targetHost_, QStringLiteral("not saved: ") + lastError());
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

int AtomicWriter::removeStaleNumbered(const QString& stem, const QString& suffix) {
    const QFileInfo info(FileSystem::hostPath(stem));
    const QString first = info.fileName();
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    int removed = 0;
    QStringList digested;  // parts of long names, told by a digest of the name
    const qsizetype ends = kPartMarker.size() + kRandomChars;
    for (const QString& name : names) {
        if (name.size() <= ends || !name.contains(kPartMarker)) continue;
        const QString target = name.left(name.size() - ends);
        const qsizetype digits = target.size() - first.size() - suffix.size();
        if (digits > 0 && target.startsWith(first) && target.endsWith(suffix) &&
            isNumber(QStringView(target).sliced(first.size(), digits)) && isPartOf(name, target)) {
            if (folder.remove(name)) ++removed;
        } else if (target.size() > 9 && target[target.size() - 9] == QLatin1Char('.')) {
            const QString cut = target.left(target.size() - 9);
            if (cut.startsWith(first) || first.startsWith(cut)) digested << name;
        }
    }
    // The digest hides the number: each is tried, as far as a run can have
    // gone (picture n is written once those before it are saved, or written
    // beside them).
    const qint64 last = names.size() + digested.size();
    for (qint64 n = 1; n <= last && !digested.isEmpty(); ++n) {
        const QString target = first + QString::number(n) + suffix;
        if (nameBytes(target) > kNameMax) break;
        const QString prefix = partPrefix(target);
        for (qsizetype i = digested.size() - 1; i >= 0; --i) {
            if (!hasPrefix(digested[i], prefix)) continue;
            if (folder.remove(digested[i])) ++removed;
            digested.removeAt(i);
        }
    }
    return removed;
}

void AtomicWriter::setNamedPartsOnly(bool on) { namedPartsOnly = on; }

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
