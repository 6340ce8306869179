#include <QtTest>

#include "platform/files.h"
#include "platform/filesystem.h"
#include "support/hostfiles.h"
#include "support/sandbox.h"

using platform::AtomicWriter;
using platform::FileReader;
using platform::FsError;

namespace {

QByteArray pattern(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

QStringList partFilesIn(const QString& folder) {
    return sandbox::entriesOf(folder).filter(AtomicWriter::kPartMarker);
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { work_ = sandbox::freshWorkDir(); }

    void commitReplacesTheTarget_data() {
        QTest::addColumn<QByteArray>("old");  // null: no target yet
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("new target") << QByteArray() << QList<QByteArray>{"<html>", "</html>"};
        QTest::newRow("longer than the old one")
            << QByteArray("old") << QList<QByteArray>{pattern(1024), pattern(1024), pattern(476)};
        QTest::newRow("shorter than the old one")
            << pattern(5000) << QList<QByteArray>{QByteArray("\x00\r\n", 3)};
        QTest::newRow("empty body") << QByteArray("old") << QList<QByteArray>{};
        // Small pieces are gathered before they reach the file; large ones go
        // straight there, in the order written either way.
        QTest::newRow("small pieces around large ones")
            << QByteArray()
            << QList<QByteArray>{pattern(100),        pattern(300 * 1024), pattern(7),
                                 pattern(200 * 1024), pattern(100 * 1024), pattern(600 * 1024)};
        QTest::newRow("a new target named while written")
            << QByteArray() << QList<QByteArray>{"named", "part"};
    }
    void commitReplacesTheTarget() {
        QFETCH(QByteArray, old);
        QFETCH(QList<QByteArray>, pieces);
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
            QCOMPARE(writer.written(), expected.size());
            writer.commit();
            QCOMPARE(sandbox::readBytes(target), expected);
            QCOMPARE(sandbox::openDescriptorsTo(target), 0);
        }
        QCOMPARE(sandbox::readBytes(target), expected);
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
            QCOMPARE(QFileInfo(part).absolutePath(), work_);
            QVERIFY2(QRegularExpression("^page\\.htm\\.kavopart-[A-Za-z0-9]{6}$")
                         .match(QFileInfo(part).fileName())
                         .hasMatch(),
                     qPrintable(part));
            QCOMPARE(sandbox::readBytes(target), old);
        }
        QCOMPARE(sandbox::readBytes(target), old);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    void abandonedFirstWriteLeavesNothing() {
        QString part;
        {
            AtomicWriter writer("C:\\page.htm");
            writer.write("partial");
            part = writer.partHostPath();
            QCOMPARE(QFileInfo(part).absolutePath(), sandbox::home());
            QVERIFY(QFileInfo(part).isFile());
        }
        QVERIFY(!QFileInfo::exists(part));
        QVERIFY(!QFileInfo::exists(sandbox::home() + "/page.htm"));
        QVERIFY(partFilesIn(sandbox::home()).isEmpty());
    }

    void committedFileGetsUsualPermissions() {
        sandbox::writeBytes(work_ + "/plain", "x");
        AtomicWriter fresh("fresh.htm");
        fresh.commit();
        QCOMPARE(QFileInfo(work_ + "/fresh.htm").permissions(),
                 QFileInfo(work_ + "/plain").permissions());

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

    void targetsThatCannotBeWritten_data() {
        QTest::addColumn<QString>("target");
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
            QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{"page.htm"});
        } else {
            AtomicWriter writer("page.htm");
            writer.write("new body");
            QVERIFY(QFile::setPermissions(target, readOnly));
            QVERIFY_THROWS_EXCEPTION(FsError, writer.commit());
        }
        QCOMPARE(sandbox::readBytes(target), "kept");
        const auto modes = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                           QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(QFileInfo(target).permissions() & modes, readOnly & modes);
        QCOMPARE(sandbox::entriesOf(work_), QStringList{"page.htm"});
    }

    // A target whose name fits the file system can be written, however long:
    // its temporary name fits too, and is still told apart as its own.
    void longNamesFit_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("240 characters") << QString(236, 'p') + ".htm";
        QTest::newRow("255 characters") << QString(251, 'p') + ".htm";
        QTest::newRow("255 bytes of two-byte letters") << QString(124, QChar(0x00F1)) + "ppp.htm";
        // Where the name is cut: a letter of two UTF-16 units is never halved.
        QTest::newRow("a letter outside the basic plane at the cut")
            << QString(228, 'p') + QString::fromUcs4(U"\U0001F600") + "pp.htm";
    }
    void longNamesFit() {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        const QString target = work_ + "/" + name;
        sandbox::writeBytes(target, "old");
        {
            AtomicWriter writer(name);
            writer.write("new");
            const QString part = QFileInfo(writer.partHostPath()).fileName();
            QVERIFY2(QFile::encodeName(part).size() <= 255, qPrintable(part));
            QCOMPARE(QFile::decodeName(QFile::encodeName(part)), part);
            QVERIFY(part.contains(AtomicWriter::kPartMarker));
            QCOMPARE(sandbox::readBytes(target), "old");
            writer.commit();
        }
        QCOMPARE(sandbox::readBytes(target), "new");
        QCOMPARE(sandbox::entriesOf(work_), QStringList{name});

        // A run killed mid-write leaves its part; the next run removes that one,
        // never the part of another long name that starts the same.
        const QString sibling = name.left(name.size() - 5) + "x.htm";
        AtomicWriter other(sibling);
        other.write("other");
        const QString otherPart = other.partHostPath();
        AtomicWriter killed(name);
        killed.write("partial");
        const QString killedPart = killed.partHostPath();
        QCOMPARE(AtomicWriter::removeStale(name), 1);
        QVERIFY(!QFileInfo::exists(killedPart));
        QVERIFY(QFileInfo::exists(otherPart));
        QCOMPARE(sandbox::readBytes(target), "new");
    }

    void nameLongerThanTheFileSystemTakes() {
        QVERIFY_THROWS_EXCEPTION(FsError, AtomicWriter{QString(256, 'p')});
        QVERIFY(sandbox::entriesOf(work_).isEmpty());
    }

    void nothingAfterCommit() {
        AtomicWriter writer("page.htm");
        writer.write("body");
        writer.commit();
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
        QCOMPARE(AtomicWriter::removeStale("page.htm"), 2);
        QCOMPARE(sandbox::entriesOf(work_),
                 (QStringList{"other.htm.kavopart-abc123", "page.htm", "page.htm.kavopart-",
                              "page.htm.kavopart-ab.c12", "page.htm.kavopart-dir123",
                              "page.htm.kavopart-toolong1", "xpage.htm.kavopart-abc123"}));
        QCOMPARE(sandbox::readBytes(work_ + "/page.htm"), "page.htm");
        QCOMPARE(AtomicWriter::removeStale("page.htm"), 0);
    }

    void readerReadsBlocksInOrder() {
        const QByteArray bytes = pattern(3000);
        sandbox::writeBytes(work_ + "/page.htm", bytes);
        QByteArray seen;
        QList<qsizetype> blocks;
        {
            FileReader reader("page.htm");
            QCOMPARE(reader.size(), 3000);
            while (!reader.atEnd()) {
                const QByteArray block = reader.read(1024);
                blocks << block.size();
                seen += block;
            }
            QVERIFY(reader.read(1024).isEmpty());
            QCOMPARE(sandbox::openDescriptorsTo(work_ + "/page.htm"), 1);
        }
        QCOMPARE(blocks, (QList<qsizetype>{1024, 1024, 952}));
        QCOMPARE(seen, bytes);
        QCOMPARE(sandbox::openDescriptorsTo(work_ + "/page.htm"), 0);
    }

    void readerOfAnEmptyFile() {
        sandbox::writeBytes(work_ + "/empty.htm", QByteArray());
        FileReader reader("empty.htm");
        QVERIFY(reader.atEnd());
        QVERIFY(reader.read(1024).isEmpty());
    }

    void readerFailures() {
        QDir().mkdir(work_ + "/pics");
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"missing.htm"});
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"pics"});
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"a|b.htm"});

        sandbox::writeBytes(work_ + "/locked.htm", "secret");
        QFile::setPermissions(work_ + "/locked.htm", {});
        sandbox::ModesEnforced modes;
        if (!modes.active()) QSKIP("file modes do not bind this process");
        QVERIFY_THROWS_EXCEPTION(FsError, FileReader{"locked.htm"});
    }

private:
    QString work_;
};

KAVO_TEST_CORE_MAIN(TestFiles)
#include "tst_files.moc"
