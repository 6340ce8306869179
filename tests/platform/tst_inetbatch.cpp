#include <QtTest>
#include <stdexcept>

#include "platform/inet.h"
#include "support/httpserver.h"
#include "support/sandbox.h"

using platform::Inet;
using platform::InetError;

// OpenURLs: several bodies fetched side by side, each written as it arrives,
// their ends reported in the order they were handed out, and the first
// failure in that order ending the batch.
namespace {

QByteArray body(qint64 n, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 131 + n * 7 + i / 977) & 0xff);
    return bytes;
}

// A batch over a list of addresses that records what it is told, and fails
// where it is told to.
struct Batch : platform::InetBatch {
    QStringList addresses;
    qsizetype handedOut = 0;
    QMap<qint64, QByteArray> bodies;
    QList<qint64> doneOrder;
    QList<qint64> arrivedCounts;
    qint64 largestPiece = 0;
    qint64 throwAtNext = -1;
    qint64 throwAtWrite = -1;
    qint64 throwAtDone = -1;

    std::optional<QString> next() override {
        if (handedOut == throwAtNext) throw std::runtime_error("no address for this one");
        if (handedOut == addresses.size()) return std::nullopt;
        return addresses[handedOut++];
    }
    void write(qint64 n, QByteArrayView bytes) override {
        if (n == throwAtWrite) throw std::runtime_error("the disk is full");
        largestPiece = qMax(largestPiece, qint64(bytes.size()));
        bodies[n] += bytes;
    }
    void done(qint64 n) override {
        doneOrder << n;
        if (n == throwAtDone) throw std::runtime_error("cannot save it");
    }
    void arrived(qint64 bytes) override { arrivedCounts << bytes; }
};

// The most curl hands over at once: the receive buffer each transfer asks for.
constexpr qint64 kReceiveBuffer = 256 * 1024;

QList<qint64> upTo(qint64 count) {
    QList<qint64> numbers;
    for (qint64 n = 0; n < count; ++n) numbers << n;
    return numbers;
}

// Cancels the inet if a batch is still waiting after a generous while: a batch
// that does not end by itself shows as "cancelled" instead of hanging the test.
struct Watchdog {
    QTimer timer;
    explicit Watchdog(Inet& inet) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&inet] { inet.Cancel(); });
        timer.start(20000);
    }
};

}  // namespace

class TestInetBatch : public QObject {
    Q_OBJECT
private slots:
    // Every body whole and in its place, reported in order whatever order the
    // fetches end in, never more at once than asked for, and as many at once
    // as asked for: the first ones are answered only once that many wait.
    void bodiesInTheirPlace_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("parallel");
        QTest::newRow("none") << 0 << 4;
        QTest::newRow("one") << 1 << 4;
        QTest::newRow("four at a time") << 12 << 4;
        QTest::newRow("one at a time") << 5 << 1;
    }
    void bodiesInTheirPlace() {
        QFETCH(int, count);
        QFETCH(int, parallel);
        HttpServer server;
        Batch batch;
        qint64 total = 0;
        for (int n = 0; n < count; ++n) {
            const QString path = QStringLiteral("/p%1.jpg").arg(n);
            // Every third one is slow, so later ones end before it.
            const QByteArray bytes = body(n, n % 3 == 0 ? 30000 : 1000 * n);
            HttpRoute route(bytes);
            if (n % 3 == 0) route.inPieces(3000, 5);
            if (n < parallel) route.holdUntil(qMin(count, parallel));
            server.route(path, route);
            batch.addresses << server.url(path);
            total += bytes.size();
        }
        Inet inet;
        inet.setTimeoutSeconds(10);
        Watchdog watchdog(inet);
        inet.OpenURLs(batch, parallel);

        QCOMPARE(batch.doneOrder, upTo(count));
        for (int n = 0; n < count; ++n)
            QVERIFY2(batch.bodies.value(n) == body(n, n % 3 == 0 ? 30000 : 1000 * n),
                     qPrintable(QString::number(n)));
        QCOMPARE(server.peakInFlight(), qMin(count, parallel));
        QVERIFY(std::is_sorted(batch.arrivedCounts.cbegin(), batch.arrivedCounts.cend()));
        if (!batch.arrivedCounts.isEmpty()) QVERIFY(batch.arrivedCounts.last() <= total);
    }

    // The first failure in order ends the batch: the fetches before it are
    // whole and done, none after it is done or handed out once it is known,
    // and the ones after it still waiting are abandoned, not waited for.
    void firstFailureInOrderEndsTheBatch_data() {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why");
        QTest::newRow("404 while an earlier one still arrives") << 1 << "404"
                                                                << "404";
        QTest::newRow("a cut chunked reply") << 2 << "cut"
                                             << "";
        QTest::newRow("no address for it") << 3 << "next"
                                           << "no address for this one";
        QTest::newRow("not an http address") << 2 << "ftp"
                                             << "not an http or https address";
        QTest::newRow("its bytes cannot be kept") << 1 << "write"
                                                  << "the disk is full";
        QTest::newRow("it cannot be saved") << 2 << "done"
                                            << "cannot save it";
        QTest::newRow("the first one fails") << 0 << "404"
                                             << "404";
    }
    void firstFailureInOrderEndsTheBatch() {
        QFETCH(int, failing);
        QFETCH(QString, how);
        QFETCH(QString, why);
        HttpServer server;
        Batch batch;
        for (int n = 0; n < 8; ++n) {
            const QString path = QStringLiteral("/p%1.jpg").arg(n);
            HttpRoute route(body(n, 20000));
            if (n == 0 && failing > 0)
                route.inPieces(2000, 10);                 // still arriving when the others end
            if (n > failing) route.stallBeforeHeaders();  // would hold the batch if waited for
            if (n == failing && how == "404") route = HttpRoute("gone").withStatus(404);
            if (n == failing && how == "cut")
                route = HttpRoute("5000\r\nshort\r\n")
                            .withoutContentLength()
                            .withHeader("Transfer-Encoding: chunked");
            server.route(path, route);
            batch.addresses << (n == failing && how == "ftp"
                                    ? QStringLiteral("ftp://127.0.0.1/x.jpg")
                                    : server.url(path));
        }
        if (how == "next") batch.throwAtNext = failing;
        if (how == "write") batch.throwAtWrite = failing;
        if (how == "done") batch.throwAtDone = failing;
        Inet inet;
        inet.setTimeoutSeconds(60);
        Watchdog watchdog(inet);

        QString error;
        try {
            inet.OpenURLs(batch, 4);
        } catch (const InetError& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QVERIFY2(!error.isEmpty(), "the batch did not fail");
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(!error.contains("cancelled"), qPrintable(error));

        QList<qint64> done = upTo(failing);
        if (how == "done") done << failing;
        QCOMPARE(batch.doneOrder, done);
        for (int n = 0; n < failing; ++n) QCOMPARE(batch.bodies.value(n), body(n, 20000));
        QVERIFY2(batch.handedOut <= failing + 4, qPrintable(QString::number(batch.handedOut)));
    }

    // Cancel abandons every fetch of the batch; the control works on after it.
    void cancelAbandonsTheBatch() {
        HttpServer server;
        Batch batch;
        for (int n = 0; n < 6; ++n) {
            server.stall(QStringLiteral("/s%1.jpg").arg(n));
            batch.addresses << server.url(QStringLiteral("/s%1.jpg").arg(n));
        }
        Inet inet;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (server.requests().size() == 4) inet.Cancel();
        });
        poll.start(10);
        QVERIFY_THROWS_EXCEPTION(InetError, inet.OpenURLs(batch, 4));
        poll.stop();
        QVERIFY(batch.doneOrder.isEmpty());
        QCOMPARE(batch.handedOut, 4);

        server.serve("/after.jpg", "after");
        Batch after;
        after.addresses << server.url("/after.jpg");
        inet.OpenURLs(after, 4);
        QCOMPARE(after.doneOrder, upTo(1));
        QCOMPARE(after.bodies.value(0), QByteArray("after"));
    }

    // A body of any size is handed over as it arrives, in pieces no larger
    // than curl's receive buffer: a picture is saved without ever being whole
    // in memory, below the memory limit, at it and well past it.
    void aBodyOfAnySizeComesInPieces_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("small") << qint64(1500);
        QTest::newRow("at the memory limit") << Inet::memoryLimit;
        QTest::newRow("past the memory limit") << 3 * Inet::memoryLimit + 123;
    }
    void aBodyOfAnySizeComesInPieces() {
        QFETCH(qint64, size);
        HttpServer server;
        server.serve("/big.jpg", body(0, size), "image/jpeg");
        Batch batch;
        batch.addresses << server.url("/big.jpg");
        Inet inet;
        Watchdog watchdog(inet);
        inet.OpenURLs(batch, 1);
        QCOMPARE(batch.doneOrder, upTo(1));
        QVERIFY(batch.bodies.value(0) == body(0, size));
        QVERIFY2(batch.largestPiece <= kReceiveBuffer,
                 qPrintable(QString::number(batch.largestPiece)));
    }

    // A fetch that fails alone is never done: an error page writes nothing, a
    // body cut or stalled half way is not whole, a body that cannot be kept
    // stops at its first bytes. The control fetches on afterwards.
    void aFailedFetchIsNeverDone_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keepable");
        QTest::addColumn<QString>("why");
        QTest::newRow("404") << "/missing.jpg" << true << "404";
        QTest::newRow("cut mid-body") << "/cut.jpg" << true << "";
        QTest::newRow("stall mid-body") << "/stall.jpg" << true << "no data";
        QTest::newRow("its bytes cannot be kept") << "/big.jpg" << false << "the disk is full";
    }
    void aFailedFetchIsNeverDone() {
        QFETCH(QString, path);
        QFETCH(bool, keepable);
        QFETCH(QString, why);
        HttpServer server;
        server.route("/cut.jpg", HttpRoute(body(0, 6 << 20)).cutAt(5 << 20));
        server.route("/stall.jpg", HttpRoute(body(0, 100000)).stallAt(50000));
        server.serve("/big.jpg", body(0, 2 * Inet::memoryLimit), "image/jpeg");
        server.serve("/small.jpg", body(1, 10), "image/jpeg");
        Inet inet;
        inet.setTimeoutSeconds(2);
        Watchdog watchdog(inet);
        Batch batch;
        batch.addresses << server.url(path);
        if (!keepable) batch.throwAtWrite = 0;
        QString error;
        try {
            inet.OpenURLs(batch, 1);
        } catch (const InetError& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        QVERIFY2(!error.isEmpty(), "the fetch did not fail");
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY(batch.doneOrder.isEmpty());
        if (path == "/missing.jpg" || !keepable) QVERIFY(batch.bodies.isEmpty());

        Batch next;
        next.addresses << server.url("/small.jpg");
        inet.OpenURLs(next, 1);
        QCOMPARE(next.doneOrder, upTo(1));
        QCOMPARE(next.bodies.value(0), body(1, 10));
    }

    // Fetches run over kept-alive connections, at most one per place, and a
    // later batch goes over the same connections.
    void connectionsAreKeptForTheNextFetches() {
        HttpServer server;
        server.keepConnectionsAlive(true);
        Inet inet;
        for (int round = 0; round < 2; ++round) {
            Batch batch;
            for (int n = 0; n < 40; ++n) {
                const QString path = QStringLiteral("/k%1.jpg").arg(n);
                server.serve(path, body(n, 5000), "image/jpeg");
                batch.addresses << server.url(path);
            }
            inet.OpenURLs(batch, 4);
            QCOMPARE(batch.doneOrder, upTo(40));
        }
        QVERIFY2(server.connections() <= 4, qPrintable(QString::number(server.connections())));
    }
};

KAVO_TEST_CORE_MAIN(TestInetBatch)
#include "tst_inetbatch.moc"
