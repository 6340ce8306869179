/*
 * Tests platform::AtomicWriter and platform::FileReader inside a fresh sandbox folder for each
 * test. A writer is given a program path, which is resolved through the file system mapping, and
 * writes into a part file. Only commit() or commitAsNew() puts the bytes under the target's name,
 * and a writer destroyed without a commit removes its part and leaves any earlier file as it was.
 * The static setNamedPartsOnly switch changes how parts are made for every writer, which is why
 * cleanup resets it. removeStale and removeStaleNumbered delete parts left by runs that were
 * killed, and FileReader reads a file in blocks of a chosen size.
 */
#include <sys/syscall.h>

#include <QtTest>
#include <cerrno>

#include "platform/files.h"
#include "platform/filesystem.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"
#include "support/syscallfault.h"

using platform::AtomicWriter;
using platform::FileReader;
using platform::FsError;

namespace {

QByteArray pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Byte i is (i*7+3) mod 256, giving 3, 10, 17 and so on, so two patterns of the same size
    // compare equal while a dropped, doubled or reordered block shows up as a mismatch.
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

QStringList partFilesIn(const QString& folder) {
    // Entries whose names contain the part marker, that is the part files lying beside targets.
    return sandbox::entriesOf(folder).filter(AtomicWriter::kPartMarker);
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    // A new empty folder for each test, into which the relative targets resolve, so the entry
    // lists compared below hold only what the test made.
    void init() { work_ = sandbox::freshWorkDir(); }
    // The named-parts switch is static and shared by all writers; resetting it keeps a test that
    // sets it from changing the tests after it.
    void cleanup() { AtomicWriter::setNamedPartsOnly(false); }

    void commitReplacesTheTarget_data() {
        QTest::addColumn<QByteArray>("old");  // null: no target yet
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("new target") << QByteArray() << QList<QByteArray>{"<html>", "</html>"};
        QTest::newRow("longer than the old one")
            << QByteArray("old") << QList<QByteArray>{pattern(1024), pattern(1024), pattern(476)};
        // The target must end up exactly three bytes long, so no tail of the 5000-byte old file
        // may survive the commit.
        QTest::newRow("shorter than the old one")
            << pattern(5000) << QList<QByteArray>{QByteArray("\x00\r\n", 3)};
        // A commit with nothing written still replaces "old", leaving an empty file.
        QTest::newRow("empty body") << QByteArray("old") << QList<QByteArray>{};
        // Small pieces are gathered before they reach the file; large ones go
        // straight there, in the order written either way.
        QTest::newRow("small pieces around large ones")
            << QByteArray()
            << QList<QByteArray>{pattern(100),        pattern(300 * 1024), pattern(7),
                                 pattern(200 * 1024), pattern(100 * 1024), pattern(600 * 1024)};
        // The only tag containing "named", which makes the test check that the part is already a
        // visible file before any byte is written.
        QTest::newRow("a new target named while written")
            << QByteArray() << QList<QByteArray>{"named", "part"};
    }
    void commitReplacesTheTarget() {
        QFETCH(QByteArray, old);
        QFETCH(QList<QByteArray>, pieces);
        // The writer is only given "page.htm", which resolves into the current folder, work_.
        const QString target = work_ + "/page.htm";
        if (!old.isNull()) sandbox::writeBytes(target, old);
        QByteArray expected;
        {
            AtomicWriter writer("page.htm");
            if (QByteArray(QTest::currentDataTag()).contains("named"))
                QVERIFY(QFileInfo(writer.partHostPath()).isFile());
            for (const QByteArray& piece : pieces) {
                writer.write(piece);
                expected += piece;
            }
            // written() counts every byte passed to write, including small pieces that are still
            // being gathered.
            QCOMPARE(writer.written(), expected.size());
            writer.commit();
            // The target holds the whole body as soon as commit returns, while the writer is still
            // alive, and no descriptor to it stays open.
            QCOMPARE(sandbox::readBytes(target), expected);
            QCOMPARE(sandbox::openDescriptorsTo(target), 0);
        }
        QCOMPARE(sandbox::readBytes(target), expected);
        // Destroying a committed writer changes nothing and leaves no part behind: the folder
        // holds only the target.
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    // A transfer that fails part way leaves the previous copy exactly as it was.
    void abandonedWriteLeavesTheOldFile() {
        const QString target = work_ + "/page.htm";
        const QByteArray old = pattern(3000);
        sandbox::writeBytes(target, old);
        {
            AtomicWriter writer("page.htm");
            writer.write(pattern(1024));
            writer.write("tail");
            const QString part = writer.partHostPath();
            // The part lies in the target's own folder.
            QCOMPARE(QFileInfo(part).absolutePath(), work_);
            // A part name is the target name, the marker "kavopart" after a dot, a dash and six
            // letters or digits.
            QVERIFY2(QRegularExpression("^page\\.htm\\.kavopart-[A-Za-z0-9]{6}$")
                         .match(QFileInfo(part).fileName())
                         .hasMatch(),
                     qPrintable(part));
            // While the body is still being written, the target keeps its old bytes.
            QCOMPARE(sandbox::readBytes(target), old);
        }
        // Destroying the writer without a commit removes the part; the old file stays untouched.
        QCOMPARE(sandbox::readBytes(target), old);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    void abandonedFirstWriteLeavesNothing() {
        QString part;
        {
            // C: maps to the home folder, so both the part and the eventual target would lie
            // there.
            AtomicWriter writer("C:\\page.htm");
            writer.write("partial");
            part = writer.partHostPath();
            QCOMPARE(QFileInfo(part).absolutePath(), sandbox::home());
            QVERIFY(QFileInfo(part).isFile());
        }
        // With no earlier file, abandoning the writer leaves neither the part nor a target.
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(!QFileInfo::exists(sandbox::home() + "/page.htm"));
        QVERIFY(partFilesIn(sandbox::home()).isEmpty());
    }

    // A new target gets the same permissions as a plain file made in that folder, while a target
    // that is replaced keeps the permissions it had.
    void committedFileGetsUsualPermissions() {
        sandbox::writeBytes(work_ + "/plain", "x");
        AtomicWriter fresh("fresh.htm");
        fresh.commit();
        QCOMPARE(QFileInfo(work_ + "/fresh.htm").permissions(),
                 QFileInfo(work_ + "/plain").permissions());

        // 0644: read and write for the owner, read for the group and for others.
        const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(work_ + "/plain", shared);
        AtomicWriter replacing("plain");
        replacing.write("y");
        replacing.commit();
        QCOMPARE(QFileInfo(work_ + "/plain").permissions(), shared);
        QCOMPARE(sandbox::readBytes(work_ + "/plain"), "y");
    }

    // Bytes that replace a copy reach the disk before they take its place, and
    // a file the system cannot close whole is not saved: either failure fails
    // the commit and leaves the earlier copy. A new name needs no sync. The
    // kernel itself fails the call, on the committing thread only.
    void commitFailsWhenTheBytesMayNotBeOnTheDisk_data() {
        QTest::addColumn<long>("syscall");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<bool>("namedParts");
        QTest::addColumn<bool>("saved");
        // Each case runs twice, with unnamed and with named parts, so both ways of making a part
        // must fail alike.
        for (bool named : {false, true}) {
            const char* parts = named ? "named part" : "unnamed part";
            QTest::addRow("sync fails, replacing a copy, %s", parts)
                << long(SYS_fdatasync) << true << named << false;
            // A sync failure does not matter for a new name, since there is no earlier copy to
            // protect; the commit still saves.
            QTest::addRow("sync fails, a new name, %s", parts)
                << long(SYS_fdatasync) << false << named << true;
            QTest::addRow("close fails, replacing a copy, %s", parts)
                << long(SYS_close) << true << named << false;
            // A close failure fails even a new name, and then nothing is left in the folder.
            QTest::addRow("close fails, a new name, %s", parts)
                << long(SYS_close) << false << named << false;
        }
    }
    void commitFailsWhenTheBytesMayNotBeOnTheDisk() {
        QFETCH(long, syscall);
        QFETCH(bool, replacing);
        QFETCH(bool, namedParts);
        QFETCH(bool, saved);
        AtomicWriter::setNamedPartsOnly(namedParts);
        const QString target = work_ + "/page.htm";
        if (replacing) sandbox::writeBytes(target, "the good copy");
        bool failed = false;
        {
            AtomicWriter writer("page.htm");
            writer.write(pattern(5000));
            // withFailingSyscall makes the given call fail with EIO while the lambda runs on this
            // thread, and returns false when it cannot do that here.
            const bool filtered = sandbox::withFailingSyscall(syscall, EIO, [&] {
                try {
                    writer.commit();
                } catch (const FsError&) {
                    failed = true;
                }
            });
            // QSKIP ends the function, so the writer is destroyed and its part removed as it
            // leaves the scope.
            if (!filtered) QSKIP("a system call cannot be made to fail here");
        }
        QCOMPARE(failed, !saved);
        if (saved)
            QCOMPARE(sandbox::readBytes(target), pattern(5000));
        else if (replacing)
            QCOMPARE(sandbox::readBytes(target), QByteArray("the good copy"));
        // After a failed commit to a new name the folder is empty: neither the target nor the part
        // is left.
        QCOMPARE(sandbox::entriesOf(work_),
                 saved || replacing ? QStringList{"page.htm"} : QStringList{});
    }

    // Where the file system has no unnamed files, the part has its name beside
    // the target from the start; the commit is the same.
    void namedPartsOnly() {
        AtomicWriter::setNamedPartsOnly(true);
        sandbox::writeBytes(work_ + "/old.htm", "old");
        AtomicWriter fresh("new.htm");
        AtomicWriter replacing("old.htm");
        // With named parts, both parts exist as files before any byte is written.
        QCOMPARE(partFilesIn(work_).size(), 2);
        fresh.write("new");
        replacing.write("replaced");
        fresh.commit();
        replacing.commit();
        // After both commits only the two targets remain; neither part is left.
        QCOMPARE(sandbox::entriesOf(work_), (QStringList{"new.htm", "old.htm"}));
        QCOMPARE(sandbox::readBytes(work_ + "/new.htm"), "new");
        QCOMPARE(sandbox::readBytes(work_ + "/old.htm"), "replaced");
    }

    // A commit as a new file never replaces one: when the name is taken, before
    // the write or while it went on, the file there stays and the bytes wait
    // for another name in the same folder.
    void commitAsNewNeverReplaces_data() {
        QTest::addColumn<bool>("namedParts");
        QTest::addColumn<QString>("taken");  // when the name is taken, if at all
        for (bool named : {false, true}) {
            const char* parts = named ? "named part" : "unnamed part";
            for (const char* when : {"never", "before the write", "while it goes on"})
                QTest::addRow("name taken %s, %s", when, parts) << named << QString(when);
        }
    }
    void commitAsNewNeverReplaces() {
        QFETCH(bool, namedParts);
        QFETCH(QString, taken);
        AtomicWriter::setNamedPartsOnly(namedParts);
        QDir().mkdir(work_ + "/sub");
        const QString first = work_ + "/copy.htm";
        // The target name is taken before the writer exists.
        if (taken == "before the write") sandbox::writeBytes(first, "first copy");
        AtomicWriter writer("copy.htm");
        writer.write("second copy");
        // The target name is taken after the writer exists and has written, but before it commits.
        if (taken == "while it goes on") sandbox::writeBytes(first, "first copy");
        if (taken == "never") {
            QVERIFY(writer.commitAsNew());
            QCOMPARE(sandbox::readBytes(first), "second copy");
            QCOMPARE(sandbox::entriesOf(work_), (QStringList{"copy.htm", "sub"}));
            return;
        }
        // A failed commitAsNew leaves the writer able to try again; a second try fails the same
        // way and the other file is still not touched.
        QVERIFY(!writer.commitAsNew());
        QVERIFY(!writer.commitAsNew());
        QCOMPARE(sandbox::readBytes(first), "first copy");
        // setTarget refuses a name in another folder, here "sub", because the bytes must stay in
        // the folder where they were written.
        QVERIFY_THROWS_EXCEPTION(FsError, writer.setTarget("sub\\copy-2.htm"));
        // A free name in the same folder, after which the commit succeeds.
        writer.setTarget("copy-2.htm");
        QVERIFY(writer.commitAsNew());
        QCOMPARE(sandbox::readBytes(first), "first copy");
        QCOMPARE(sandbox::readBytes(work_ + "/copy-2.htm"), "second copy");
        QCOMPARE(sandbox::entriesOf(work_), (QStringList{"copy-2.htm", "copy.htm", "sub"}));
        // The refused setTarget left nothing in "sub".
        QCOMPARE(sandbox::entriesOf(work_ + "/sub"), QStringList{});
    }

    void targetsThatCannotBeWritten_data() {
        QTest::addColumn<QString>("target");
        // Each of these targets makes the constructor throw before anything is created: a folder
        // that does not exist, a character that Windows refuses, or a network path.
        QTest::newRow("missing folder") << "missing\\page.htm";
        QTest::newRow("refused name") << "page?id=3";
        QTest::newRow("network path") << "\\\\server\\share\\page.htm";
    }
    void targetsThatCannotBeWritten() {
        QFETCH(QString, target);
        QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{target});
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
    }

    void folderInTheWayIsNotReplaced() {
        QDir().mkdir(work_ + "/page.htm");
        // A folder with the target's name makes the constructor throw, and the folder is kept as
        // it was.
        QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{"page.htm"});
        QVERIFY(QFileInfo(work_ + "/page.htm").isDir());
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    // A read-only target is respected: no write starts, or a commit after it
    // was made read-only fails; the file keeps its bytes and nothing is left
    // beside it.
    void readOnlyTargetStays_data() {
        QTest::addColumn<bool>("beforeTheWrite");
        QTest::newRow("read-only before the write") << true;
        QTest::newRow("made read-only while the body arrives") << false;
    }
    void readOnlyTargetStays() {
        QFETCH(bool, beforeTheWrite);
        const QString target = work_ + "/page.htm";
        sandbox::writeBytes(target, "kept");
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther;  // 0444
        if (beforeTheWrite) {
            QVERIFY(QFile::setPermissions(target, readOnly));
            // A target that is already read-only stops the writer in its constructor, before any
            // part exists.
            QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{"page.htm"});
        } else {
            AtomicWriter writer("page.htm");
            writer.write("new body");
            QVERIFY(QFile::setPermissions(target, readOnly));
            // Read-only applied during the write makes the commit itself throw.
            QVERIFY_THROWS_EXCEPTION(FsError, writer.commit());
        }
        QCOMPARE(sandbox::readBytes(target), "kept");
        // Only the read and write bits for owner, group and others are compared, so the check does
        // not depend on how the user bits and execute bits are reported.
        const auto modes = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(target).permissions() & modes, readOnly & modes);
        // In both cases no part is left beside the target.
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    // A target whose name fits the file system can be written, however long:
    // its temporary name fits too, and is still told apart as its own.
    void longNamesFit_data() {
        QTest::addColumn<QString>("name");
        // 236 p's plus ".htm" is 240 characters.
        QTest::newRow("240 characters") << QString(236, 'p') + ".htm";
        QTest::newRow("255 characters") << QString(251, 'p') + ".htm";
        // 124 ñ letters at two UTF-8 bytes each make 248 bytes; "ppp.htm" adds 7, giving 255
        // bytes.
        QTest::newRow("255 bytes of two-byte letters") << QString(124, QChar(0x00F1)) + "ppp.htm";
        // Where the name is cut: a letter of two UTF-16 units is never halved.
        QTest::newRow("a letter outside the basic plane at the cut")
            << QString(228, 'p') + QString::fromUcs4(U"\U0001F600") + "pp.htm";
    }
    void longNamesFit() {
        QFETCH(QString, name);
        // A precondition of every row: the encoded name fits the 255-byte limit.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        const QString target = work_ + "/" + name;
        sandbox::writeBytes(target, "old");
        {
            AtomicWriter writer(name);
            writer.write("new");
            const QString part = QFileInfo(writer.partHostPath()).fileName();
            // The part name also fits in 255 bytes and survives a round trip through encoding,
            // which would fail if a multi-byte letter or a UTF-16 pair had been split.
            QVERIFY2(QFile::encodeName(part).size() <= 255, qPrintable(part));
            QCOMPARE(QFile::decodeName(QFile::encodeName(part)), part);
            // It keeps the marker, so partFilesIn and removeStale can still find it.
            QVERIFY(part.contains(AtomicWriter::kPartMarker));
            QCOMPARE(sandbox::readBytes(target), "old");
            writer.commit();
        }
        QCOMPARE(sandbox::readBytes(target), "new");
        QCOMPARE(sandbox::entriesOf(work_), QStringList{name});

        // A run killed mid-write leaves its part; the next run removes that one,
        // never the part of another long name that starts the same.
        const QString sibling = name.left(name.size() - 5) + "x.htm";
        // The sibling name is the same as the first one up to its last five characters, "p.htm",
        // which become "x.htm", so the two differ in a single letter before ".htm".
        AtomicWriter other(sibling);
        other.write("other");
        const QString otherPart = other.partHostPath();
        AtomicWriter killed(name);
        killed.write("partial");
        const QString killedPart = killed.partHostPath();
        // removeStale returns how many parts it deleted; only the killed writer's part belongs to
        // this name.
        QCOMPARE(AtomicWriter::removeStale(name), 1);
        QVERIFY(!QFileInfo::exists(killedPart));
        QVERIFY(QFileInfo::exists(otherPart));
        // Removing stale parts does not touch the committed target.
        QCOMPARE(sandbox::readBytes(target), "new");
    }

    void nameLongerThanTheFileSystemTakes() {
        // 256 p's is one byte more than the limit, so the constructor throws and creates nothing.
        QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{QString(256, 'p')});
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
    }

    void nothingAfterCommit() {
        AtomicWriter writer("page.htm");
        writer.write("body");
        writer.commit();
        // After a commit, both write and a second commit throw, and the file keeps the committed
        // body.
        QVERIFY_THROWS_EXCEPTION(FsError, writer.write("more"));
        QVERIFY_THROWS_EXCEPTION(FsError, writer.commit());
        QCOMPARE(sandbox::readBytes(work_ + "/page.htm"), "body");
    }

    // Only the part files of that target go; everything else stays.
    void staleParts() {
        const QStringList names{"page.htm",
                                "page.htm.kavopart-abc123",
                                "page.htm.kavopart-Z9y8x7",
                                "page.htm.kavopart-",
                                "page.htm.kavopart-toolong1",
                                "page.htm.kavopart-ab.c12",
                                "other.htm.kavopart-abc123",
                                "xpage.htm.kavopart-abc123"};
        for (const QString& name : names) sandbox::writeBytes(work_ + '/' + name, name.toUtf8());
        QDir().mkdir(work_ + "/page.htm.kavopart-dir123");
        // Only the files with exactly six letters or digits after the marker count: "abc123" and
        // "Z9y8x7". An empty end, eight characters, a dot, another target, a longer name ending in
        // this one, and a folder all stay.
        QCOMPARE(AtomicWriter::removeStale("page.htm"), 2);
        QCOMPARE(sandbox::entriesOf(work_),
                 (QStringList{"other.htm.kavopart-abc123", "page.htm", "page.htm.kavopart-",
                              "page.htm.kavopart-ab.c12", "page.htm.kavopart-dir123",
                              "page.htm.kavopart-toolong1", "xpage.htm.kavopart-abc123"}));
        QCOMPARE(sandbox::readBytes(work_ + "/page.htm"), "page.htm");
        // A second run finds nothing more to remove and returns 0.
        QCOMPARE(AtomicWriter::removeStale("page.htm"), 0);
    }

    // The parts of a numbered series beside a page ("page.htm1.jpg", ...) go
    // by their naming only: a number from 1, the suffix, the part's own end.
    void stalePartsOfANumberedSeries() {
        const QStringList gone{"page.htm1.jpg.kavopart-abc123", "page.htm12.jpg.kavopart-Z9y8x7"};
        const QStringList kept{"page.htm",
                               "page.htm1.jpg",
                               "page.htm.kavopart-abc123",
                               "page.htm.jpg.kavopart-abc123",
                               "page.htm01.jpg.kavopart-abc123",
                               "page.htm0.jpg.kavopart-abc123",
                               "page.htmx.jpg.kavopart-abc123",
                               "page.htm1x.jpg.kavopart-abc123",
                               "page.htm1.png.kavopart-abc123",
                               "page.htm1.jpgx.kavopart-abc123",
                               "page.htm1.jpg.kavopart-toolong1",
                               "page.htm1.jpg.kavopart-ab.c12",
                               "page.htm1.jpg.kavopart-",
                               "other.htm1.jpg.kavopart-abc123",
                               "xpage.htm1.jpg.kavopart-abc123"};
        for (const QString& name : gone + kept)
            sandbox::writeBytes(work_ + '/' + name, name.toUtf8());
        QDir().mkdir(work_ + "/page.htm2.jpg.kavopart-dir123");
        // Only the numbers 1 and 12 with ".jpg" and a proper six-character end match. A leading
        // zero, a zero, letters, another suffix, a longer suffix, a bad end and the folder all
        // stay.
        QCOMPARE(AtomicWriter::removeStaleNumbered("page.htm", ".jpg"), 2);
        QStringList left = kept + QStringList{"page.htm2.jpg.kavopart-dir123"};
        left.sort();
        QCOMPARE(sandbox::entriesOf(work_), left);
        for (const QString& name : kept)
            QCOMPARE(sandbox::readBytes(work_ + '/' + name), name.toUtf8());
        QCOMPARE(AtomicWriter::removeStaleNumbered("page.htm", ".jpg"), 0);
    }

    // A run killed among the pictures of a page with a long name: their parts
    // carry a digest of the name instead of its end, and still go; those of
    // another long name that starts the same stay.
    void stalePartsOfANumberedSeriesWithLongNames() {
        // Named parts, so that each part exists as a file that can be counted.
        AtomicWriter::setNamedPartsOnly(true);
        const QString page = QString(236, 'p') + ".htm";
        // Also 240 characters long, and the same as the page name for the first 235.
        const QString other = QString(235, 'p') + "q.htm";
        for (int n = 1; n <= 5; ++n)
            sandbox::writeBytes(work_ + '/' + page + QString::number(n) + ".jpg", "saved");
        AtomicWriter sixth(page + "6.jpg");
        AtomicWriter seventh(page + "7.jpg");
        AtomicWriter others(other + "6.jpg");
        for (AtomicWriter* w : {&sixth, &seventh, &others})
            QVERIFY(!QFileInfo(w->partHostPath()).fileName().startsWith(page + "6"));
        QCOMPARE(partFilesIn(work_).size(), 3);
        // Removes the two parts for this page; the part for the other name stays.
        QCOMPARE(AtomicWriter::removeStaleNumbered(page, ".jpg"), 2);
        QVERIFY(!QFileInfo::exists(sixth.partHostPath()));
        QVERIFY(!QFileInfo::exists(seventh.partHostPath()));
        QVERIFY(QFileInfo::exists(others.partHostPath()));
        // The five saved pictures plus the other name's part.
        QCOMPARE(sandbox::entriesOf(work_).size(), 6);
    }

    void readerReadsBlocksInOrder() {
        const QByteArray bytes = pattern(3000);
        sandbox::writeBytes(work_ + "/page.htm", bytes);
        QByteArray seen;
        QList<qsizetype> blocks;
        {
            FileReader reader("page.htm");
            // The size is known before any read.
            QCOMPARE(reader.size(), 3000);
            while (!reader.atEnd()) {
                const QByteArray block = reader.read(1024);
                blocks << block.size();
                seen += block;
            }
            // A read at the end returns an empty array instead of failing.
            QVERIFY(reader.read(1024).isEmpty());
            // While the reader is alive it keeps exactly one descriptor open to the file; after it
            // is destroyed there is none.
            QCOMPARE(sandbox::openDescriptorsTo(work_ + "/page.htm"), 1);
        }
        // 3000 bytes in reads of 1024 give 1024, 1024 and the remaining 952.
        QCOMPARE(blocks, (QList<qsizetype>{1024, 1024, 952}));
        QCOMPARE(seen, bytes);
        QCOMPARE(sandbox::openDescriptorsTo(work_ + "/page.htm"), 0);
    }

    void readerOfAnEmptyFile() {
        sandbox::writeBytes(work_ + "/empty.htm", QByteArray());
        FileReader reader("empty.htm");
        // An empty file is at its end at once.
        QVERIFY(reader.atEnd());
        QVERIFY(reader.read(1024).isEmpty());
    }

    void readerFailures() {
        QDir().mkdir(work_ + "/pics");
        // A missing file, a folder and a name with a refused character all throw.
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"missing.htm"});
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"pics"});
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"a|b.htm"});

        sandbox::writeBytes(work_ + "/locked.htm", "secret");
        // Mode 0 is set before the check, which only runs when ModesEnforced reports that file
        // modes bind this process.
        QFile::setPermissions(work_ + "/locked.htm", {});
        sandbox::ModesEnforced modes;
        if (!modes.active()) QSKIP("file modes do not bind this process");
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"locked.htm"});
    }

private:
    // The host path of this test's fresh folder, set by init.
    QString work_;
};

KAVO_TEST_CORE_MAIN(TestFiles)
#include "tst_files.moc"
