/*
 * Checks PictureScanner, which is fed a page in blocks of any size and returns the relative links
 * of ".jpg" pictures found after an equal sign, without the extension, plus
 * engine::pictureAddress, which turns such a link into an address against the page's own. Every
 * case is scanned under many block cuts and must give the same links each time. Random and
 * adversarial pages are compared with the byte-at-a-time reference scanner, so chunk boundaries,
 * CR and CRLF line ends, carried text and the kMaxLink limit all have to agree with it.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "engine/rules/picturescan.h"
#include "support/referencescan.h"
#include "support/sandbox.h"

using engine::PictureScanner;

using Links = QList<QByteArray>;

namespace {

// Feeds the page in blocks whose sizes go round the given list, then ends it.
Links scanInBlocks(const QByteArray& page, const QList<qsizetype>& blockSizes) {
    // A fresh scanner per call, so no state from one cut pattern leaks into the next.
    PictureScanner scanner;
    Links found;
    qsizetype turn = 0;
    for (qsizetype at = 0; at < page.size();) {
        // Block sizes go round the list, and the last block is cut short to the bytes left: a
        // 10-byte page with sizes {4} gives blocks 4, 4 and 2.
        const qsizetype size = qMin(blockSizes[turn++ % blockSizes.size()], page.size() - at);
        found += scanner.feed(QByteArrayView(page).sliced(at, size));
        at += size;
    }
    // finish() must be called once at the end to flush a link still being scanned; on an empty
    // page it is the only call.
    found += scanner.finish();
    return found;
}

Links scanInBlocks(const QByteArray& page, qsizetype blockSize) {
    return scanInBlocks(page, QList<qsizetype>{blockSize});
}

// Cuts that put every byte of a short match at a block's edge, a cut every few
// bytes, uneven cuts, blocks as the round reads them, and the whole page.
const QList<QList<qsizetype>> kCuts = {
    {1},    {2},          {3},      {4}, {5}, {6}, {7}, {16}, {17}, {1, 4, 2, 9, 3, 17, 5, 1000},
    {4096}, {256 * 1024}, {1 << 30}};

// The same links whatever the cuts.
void compareInAllCuts(const QByteArray& page, const Links& links) {
    // Any cut whose links differ is named in a warning before the comparison fails.
    for (const QList<qsizetype>& cut : kCuts) {
        const Links found = scanInBlocks(page, cut);
        if (found != links) qWarning() << "blocks of" << cut;
        QCOMPARE(found, links);
    }
}

// A page made of pieces that matter to the scan, near misses among them, and
// of random bytes.
QByteArray randomPage(quint32 seed, qsizetype size) {
    // Equal signs and quotes appear twice so they come up more often; the other pieces are partial
    // extensions, scheme prefixes, line ends and a high-bit byte that lead the scan into near
    // matches.
    static const QByteArrayList kPieces = {
        "=",    "=",         "\"",   "'",   ">",  ".jpg", ".jp",  ".JPG", ".jpeg",
        "http", "htt",       "h",    ".",   "\r", "\n",   "\r\n", "a",    "b/",
        "x y",  "<img src=", "\xe9", "p.j", "g",  "=\"",  "=h",   "==",   "jpg"};
    // A fixed seed gives the same page on every run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QByteArray page;
    while (page.size() < size) {
        // About one time in four a single random byte is added, otherwise one of the pieces; the
        // page can overshoot the requested size by less than a piece's length.
        if (random.bounded(4) == 0) {
            page += char(random.bounded(256));
        } else {
            page += kPieces[random.bounded(int(kPieces.size()))];
        }
    }
    return page;
}

}  // namespace

class TestPictureScan : public QObject {
    Q_OBJECT
private slots:
    // A page of one line.
    void linksOfALine_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Links>("links");
        QTest::newRow("quoted") << QByteArray("<img src=\"pics/a.jpg\">") << Links{"pics/a"};
        QTest::newRow("single quotes") << QByteArray("<img src='a.jpg'>") << Links{"a"};
        // Without quotes the capture starts right after the equal sign, so its first character
        // belongs to the link.
        QTest::newRow("unquoted, first character kept")
            << QByteArray("<img src=pics/a.jpg>") << Links{"pics/a"};
        QTest::newRow("unquoted, one character") << QByteArray("<img src=a.jpg>") << Links{"a"};
        QTest::newRow("two on a line")
            << QByteArray("<img src=\"a.jpg\"><img src=\"b/c.jpg\">") << Links{"a", "b/c"};
        // Links beginning with http are absolute and are skipped, quoted or not, and only a
        // lowercase ".jpg" counts.
        QTest::newRow("absolute address") << QByteArray("<img src=\"http://h/a.jpg\">") << Links{};
        QTest::newRow("absolute, unquoted") << QByteArray("<img src=http://h/a.jpg>") << Links{};
        QTest::newRow("capital extension") << QByteArray("<img src=\"a.JPG\">") << Links{};
        QTest::newRow("other extension") << QByteArray("<img src=\"a.png\">") << Links{};
        QTest::newRow("page link") << QByteArray("<a href=\"next.htm\">next</a>") << Links{};
        // The ">" ending a tag closes any capture, so a later ".jpg" outside a value is no link.
        QTest::newRow("tag ends before the picture")
            << QByteArray("<a href=\"x\">a.jpg") << Links{};
        QTest::newRow("folder up") << QByteArray("<img src=\"../up.jpg\">") << Links{"../up"};
        QTest::newRow("from the root") << QByteArray("<img src=\"/r/a.jpg\">") << Links{"/r/a"};
        QTest::newRow("no equal sign") << QByteArray("pics/a.jpg") << Links{};
        QTest::newRow("empty") << QByteArray() << Links{};
        QTest::newRow("one character") << QByteArray("=") << Links{};
        QTest::newRow("text without markup") << QByteArray("hello, world") << Links{};
        // A bare LF is an ordinary byte inside a link.
        QTest::newRow("line feeds are ordinary")
            << QByteArray("<img src=\"a\nb.jpg\">") << Links{"a\nb"};
        QTest::newRow("8-bit bytes")
            << QByteArray("<img src=\"\xe9t\xe9.jpg\">") << Links{"\xe9t\xe9"};
    }
    void linksOfALine() {
        QFETCH(QByteArray, line);
        QFETCH(Links, links);
        compareInAllCuts(line, links);
    }

    // Several lines of one page: what carries over and what does not.
    void linksOfLines_data() {
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<Links>("links");
        QTest::newRow("one per line")
            << QByteArrayList{"<img src=\"a.jpg\">", "<img src=\"b.jpg\">"} << Links{"a", "b"};
        // The next "=" empties the carried text one position ahead, so it only
        // shows in a line that begins with "=".
        QTest::newRow("an unended capture carries its text into the next")
            << QByteArrayList{"<a x=\"ab", "=\"c.jpg\">"} << Links{"abc"};
        QTest::newRow("dropped before the next equal sign")
            << QByteArrayList{"<a x=\"ab", "<img src=\"c.jpg\">"} << Links{"c"};
        QTest::newRow("but not the capture itself")
            << QByteArrayList{"<img src=\"a", "b.jpg\">"} << Links{};
        QTest::newRow("an absolute address empties the carried text")
            << QByteArrayList{"<a x=\"ab", " http://h/", "=\"c.jpg\">"} << Links{"c"};
        QTest::newRow("a line of three is scanned at its first two")
            << QByteArrayList{"x=a", ".jpg"} << Links{};
    }
    void linksOfLines() {
        QFETCH(QByteArrayList, lines);
        QFETCH(Links, links);
        // Each case runs with CR and with CRLF between lines, and both must give the same links.
        compareInAllCuts(lines.join('\r'), links);
        compareInAllCuts(lines.join("\r\n"), links);
    }

    // The page as a byte stream: line ends are CR or CRLF, blocks of any size.
    void linksOfAPage_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<Links>("links");
        QTest::newRow("CRLF lines")
            << QByteArray("<p>\r\n<img src=\"a.jpg\">\r\n<img src=b.jpg>\r\n") << Links{"a", "b"};
        QTest::newRow("CR lines") << QByteArray("<p>\r<img src=\"a.jpg\">\r") << Links{"a"};
        QTest::newRow("a CR ends the capture") << QByteArray("<img src=\"a\rb.jpg\">") << Links{};
        QTest::newRow("a bare LF does not")
            << QByteArray("<img src=\"a\nb.jpg\">") << Links{"a\nb"};
        QTest::newRow("CRLF is one line end")
            << QByteArray("<a x=\"ab\r\n=\"c.jpg\">") << Links{"abc"};
        QTest::newRow("no line end at the end")
            << QByteArray("<img src=\"last.jpg\">") << Links{"last"};
        QTest::newRow("ends on a CR") << QByteArray("<img src=\"a.jpg\">\r") << Links{"a"};
        QTest::newRow("empty page") << QByteArray() << Links{};
        QTest::newRow("only line ends") << QByteArray("\r\n\r\r\n\n") << Links{};
    }
    void linksOfAPage() {
        QFETCH(QByteArray, page);
        QFETCH(Links, links);
        compareInAllCuts(page, links);
    }

    // A page with no line ends at all is one long line; the scanner keeps only
    // a few bytes of it.
    void longLineWithoutLineEnds() {
        // 40 links, each after 300,000 bytes of filler, make a 12 MB page with no line end,
        // scanned in 64 KiB blocks and in 1000-byte blocks.
        const QByteArray filler(300 * 1000, 'x');
        QByteArray page;
        Links expected;
        for (int i = 0; i < 40; ++i) {
            page += filler + "<img src=\"p" + QByteArray::number(i) + ".jpg\">";
            expected << "p" + QByteArray::number(i);
        }
        QCOMPARE(scanInBlocks(page, 64 * 1024), expected);
        QCOMPARE(scanInBlocks(page, 1000), expected);
    }

    void overlongCaptureIsNoLink() {
        // A capture kMaxLink + 10 bytes long yields no link but leaves the scanner able to find
        // the next one.
        const QByteArray junk(PictureScanner::kMaxLink + 10, 'a');
        const QByteArray page = "<img src=\"" + junk + ".jpg\"><img src=\"ok.jpg\">";
        QCOMPARE(scanInBlocks(page, 4096), (Links{"ok"}));
        const QByteArray longest(PictureScanner::kMaxLink, 'b');
        // A capture of exactly kMaxLink bytes is still a link.
        QCOMPARE(scanInBlocks("<img src=\"" + longest + ".jpg\">", 4096), Links{longest});
    }

    // The scanner answers as the byte-at-a-time one it replaced, whatever the
    // page and its cuts.
    void sameLinksAsTheByteScanner_data() {
        QTest::addColumn<QByteArray>("page");
        for (quint32 seed = 1; seed <= 6; ++seed)
            QTest::addRow("pieces, seed %u", seed) << randomPage(seed, 40 * 1000);
        QByteArray bytes(300 * 1000, Qt::Uninitialized);
        // 300,000 bytes filled as 75,000 32-bit words from seed 7.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QTest::newRow("random bytes") << bytes;

        // Captures of kMaxLink - 1, kMaxLink and kMaxLink + 1 bytes test both sides of the limit.
        const qsizetype m = PictureScanner::kMaxLink;
        QTest::newRow("an equal sign every other byte")
            << QByteArray("=a").repeated(20000) + "=b.jpg";
        QTest::newRow("only equal signs") << QByteArray(5000, '=') + "a.jpg=";
        QTest::newRow("near misses in a long quoted value")
            << "<a v=\"" + QByteArray(".jp x htt .JPG .jpeg hxtp .j").repeated(1500) + "a.jpg\">";
        QTest::newRow("http inside values")
            << QByteArray("<img src=\"x http y.jpg\"><img src=\"a.jpg\" alt='http'>")
                   .repeated(2000);
        QTest::newRow("line ends of every kind")
            << QByteArray("<a x=\"ab\r\n=c.jpg\n\r=d\rhttp=e.jpg\r\r\n\n=f\n.jpg\r=\r")
                   .repeated(500);
        QTest::newRow("text carried over many lines")
            << "<a x=\"ab" + QByteArray("\r\n").repeated(1000) + "=\"c.jpg\">";
        QTest::newRow("carried text dropped by http at a line start and after it")
            << QByteArray("x=\"a\rhttp\r=b.jpg\rx=\"c\rxhttp\r=d.jpg");
        for (qsizetype size : {m - 1, m, m + 1})
            QTest::addRow("a capture of %lld bytes", qlonglong(size))
                << "=\"" + QByteArray(size, 'a') + ".jpg =" + QByteArray(size, 'b') + ".jpg";
        QTest::newRow("overlong text carried into the next line")
            << "=\"" + QByteArray(m - 10, 'a') + "\r=\"" + QByteArray(20, 'b') + ".jpg \r=c.jpg";
    }
    void sameLinksAsTheByteScanner() {
        QFETCH(QByteArray, page);
        // The reference scanner's links for the whole page are the expected answer for every cut.
        compareInAllCuts(page, reference::linksOf(page));
    }

    void pictureAddress_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("address");
        // The link is resolved against the page address as a relative URL, with ".jpg" added: it
        // replaces the last path segment of the page.
        QTest::newRow("page folder")
            << "http://h/dir/page.htm" << QByteArray("pics/a") << "http://h/dir/pics/a.jpg";
        QTest::newRow("page address ending in /")
            << "http://h/dir/" << QByteArray("a") << "http://h/dir/a.jpg";
        QTest::newRow("from the root")
            << "http://h/dir/page.htm" << QByteArray("/x") << "http://h/x.jpg";
        QTest::newRow("folder up")
            << "http://h/dir/page.htm" << QByteArray("../x") << "http://h/x.jpg";
        QTest::newRow("page address without a path")
            << "http://h" << QByteArray("a") << "http://h/a.jpg";
        // Port and host are kept, the query is dropped and only the file name is replaced.
        QTest::newRow("port and query") << "http://127.0.0.1:8080/a/b/c.htm?q=1" << QByteArray("d")
                                        << "http://127.0.0.1:8080/a/b/d.jpg";
        QTest::newRow("https") << "https://h/g/" << QByteArray("p") << "https://h/g/p.jpg";
        // A blank in the link is percent-encoded as %20.
        QTest::newRow("blank in the link")
            << "http://h/g/" << QByteArray("p q") << "http://h/g/p%20q.jpg";
        // A link starting with // names another host and keeps the page's scheme.
        QTest::newRow("another host")
            << "http://h/dir/page.htm" << QByteArray("//cdn/x") << "http://cdn/x.jpg";
        // A page address without a scheme is taken as http.
        QTest::newRow("address without scheme")
            << "h/dir/page.htm" << QByteArray("a") << "http://h/dir/a.jpg";
    }
    void pictureAddress() {
        QFETCH(QString, page);
        QFETCH(QByteArray, link);
        QFETCH(QString, address);
        QCOMPARE(engine::pictureAddress(page, link), address);
    }
};

// Expands to the main function for this test class.
KAVO_TEST_CORE_MAIN(TestPictureScan)
#include "tst_picturescan.moc"
