#include <QtTest>

#include "platform/filesystem.h"
#include "support/sandbox.h"

using platform::FileSystem;

// A path may carry text that is not valid UTF-16: a lone surrogate pasted or
// read from a page. Its separators and ".." still count, so it stays on its drive.
class TestPathText : public QObject {
    Q_OBJECT
private slots:
    void hostPathOfInvalidText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("host");  // below the home folder
        const QString high = QString(QChar(0xd949));
        const QString low = QString(QChar(0xdc00));
        QTest::newRow("dot-dots above the drive root")
            << "C:/../../../../etc/x" + high << "/etc/x" + high;
        QTest::newRow("backslashes") << "C:\\a\\..\\b\\" + low + ".htm"
                                     << "/b/" + low + ".htm";
        QTest::newRow("surrogate in a folder")
            << "c:\\KAVODownloads\\" + high + "\\..\\..\\..\\p.htm"
            << "/p.htm";
        QTest::newRow("surrogate alone") << "C:\\" + low << "/" + low;
    }
    void hostPathOfInvalidText() {
        QFETCH(QString, path);
        QFETCH(QString, host);
        QCOMPARE(FileSystem::hostPath(path), sandbox::home() + host);
    }
};

KAVO_TEST_CORE_MAIN(TestPathText)
#include "tst_pathtext.moc"
