#include <QtTest>

#include "platform/inet.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using platform::Inet;
using platform::InetError;

// OpenURL handing the body over in pieces: a picture of any size is saved
// without ever being whole in memory.
namespace {

QByteArray body(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 977) & 0xff);
    return bytes;
}

}  // namespace

class TestInetPieces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("KAVO_TIMEOUT_SECONDS", "2"); }

    // Kept in memory, exactly at the limit, and spooled to a file beyond it.
    void bodyComesInBoundedPieces_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("small") << qint64(1500);
        QTest::newRow("at the memory limit") << Inet::memoryLimit;
        QTest::newRow("spooled") << 3 * Inet::memoryLimit + 123;
    }
    void bodyComesInBoundedPieces() {
        QFETCH(qint64, size);
        HttpServer server;
        const QByteArray expected = body(size);
        server.serve("/big.jpg", expected, "image/jpeg");
        Inet inet;
        QByteArray joined;
        qint64 largest = 0;
        inet.OpenURL(server.url("/big.jpg"), [&](const QByteArray& piece) {
            largest = qMax(largest, qint64(piece.size()));
            joined += piece;
        });
        QVERIFY(joined == expected);
        QVERIFY(largest <= Inet::pieceSize);
        QCOMPARE(inet.OpenURL(server.url("/big.jpg")), expected);  // the whole form agrees
    }

    // A failed fetch hands nothing over; a sink that fails stops the fetch,
    // and the control is ready for the next one.
    void failuresHandNothingOver_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << "/missing.jpg";
        QTest::newRow("cut mid-body") << "/cut.jpg";
        QTest::newRow("stall mid-body") << "/stall.jpg";
    }
    void failuresHandNothingOver() {
        QFETCH(QString, path);
        HttpServer server;
        server.route("/cut.jpg", HttpRoute(body(6 << 20)).cutAt(5 << 20));
        server.route("/stall.jpg", HttpRoute(body(100000)).stallAt(50000));
        Inet inet;
        int pieces = 0;
        QVERIFY_THROWS_EXCEPTION(
            InetError, inet.OpenURL(server.url(path), [&](const QByteArray&) { ++pieces; }));
        QCOMPARE(pieces, 0);
    }
    void failingSinkStopsTheFetch() {
        HttpServer server;
        server.serve("/big.jpg", body(2 * Inet::memoryLimit), "image/jpeg");
        server.serve("/small.jpg", body(10), "image/jpeg");
        Inet inet;
        int pieces = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 inet.OpenURL(server.url("/big.jpg"), [&](const QByteArray&) {
                                     if (++pieces == 2) throw std::runtime_error("disk full");
                                 }));
        QCOMPARE(pieces, 2);
        QCOMPARE(inet.OpenURL(server.url("/small.jpg")), body(10));
    }
};

KAVO_TEST_CORE_MAIN(TestInetPieces)
#include "tst_inetpieces.moc"
