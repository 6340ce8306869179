#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// File access for the transfer. Paths are program paths (see FileSystem);
// every failure throws platform::FsError, and every file is closed on every path.
namespace platform {

// Writes a target in pieces without ever exposing a half-written file: the
// bytes go to "<target name>.kavopart-XXXXXX" beside the target (a long name
// cut short and marked with a digest of itself, so the temporary name fits
// whenever the target's does), and commit() renames that over the target.
// Destroyed without a commit, it removes the temporary file, so the previous
// target stays byte for byte as it was. A read-only target is never replaced.
// Bytes that replace an existing file are on the disk before they take its
// place; a file that cannot be closed whole is not saved.
class AtomicWriter {
public:
    explicit AtomicWriter(const QString& target);  // throws when the folder cannot take the file
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    void write(QByteArrayView bytes);
    void commit();  // the target now holds exactly the bytes written
    // The same, but only while no file has the target's name: false when one
    // has (it stays as it is), and the bytes wait for another name (setTarget).
    bool commitAsNew();
    // Another name for the target, in the same folder; before the commit.
    void setTarget(const QString& target);
    qint64 written() const { return written_; }
    // The temporary file, while it exists. It has no name until it is asked
    // for (or the file system cannot do without one); asking gives it one.
    QString partHostPath();

    static inline const QString kPartMarker = QStringLiteral(".kavopart-");
    // Removes the temporary files a killed run left beside the target; returns
    // how many. Other files are never touched.
    static int removeStale(const QString& target);
    // The same for every target of a numbered series beside it: "<stem>1<suffix>",
    // "<stem>2<suffix>", ...
    static int removeStaleNumbered(const QString& stem, const QString& suffix);
    // Tests: every part gets a name from the start, as on file systems that
    // have no unnamed files (FAT, exFAT, network and FUSE folders).
    static void setNamedPartsOnly(bool on);

private:
    void nameThePart();
    void writeAll(const char* data, qsizetype size);
    void flushPending();
    bool place(bool replace);
    bool linkNew();
    void closePart();

    QString targetHost_;
    QByteArray target_;  // targetHost_ as the system spells it
    QString folder_;
    QString partPrefix_;
    int fd_ = -1;
    QByteArray part_;     // the part file's name, once it has one
    QByteArray pending_;  // written, not in the file yet
    qint64 written_ = 0;
    bool committed_ = false;
};

// Reads a file from the start to its end in blocks.
class FileReader {
public:
    explicit FileReader(const QString& path);  // throws when it is not a readable file
    QByteArray read(qint64 maxBytes);          // the next bytes; empty at the end
    bool atEnd() const { return file_.atEnd(); }
    qint64 size() const { return file_.size(); }

private:
    QFile file_;
};

}  // namespace platform
