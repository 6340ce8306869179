// The picture scan on any page: the links found are those of the
// byte-at-a-time reference scanner, whatever the cuts between blocks, match a
// line-by-line reading, stay within their size bound, and resolve against the
// page address without failing.

#include "fuzztext.h"
#include "engine/rules/picturescan.h"
#include "support/referencescan.h"

using engine::PictureScanner;

namespace {

const char* const kPages[] = {"http://127.0.0.1:8080/dir/page.htm", "http://h/", "https://h/a/b",
                              "http://h", "127.0.0.1/x/y.htm"};

// Fed in blocks whose sizes go round the list.
QList<QByteArray> inBlocks(const QByteArray& page, const QList<qsizetype>& sizes) {
    PictureScanner scanner;
    QList<QByteArray> links;
    qsizetype turn = 0;
    for (qsizetype at = 0; at < page.size();) {
        const qsizetype n = qMin(sizes[turn++ % sizes.size()], page.size() - at);
        links += scanner.feed(QByteArrayView(page.constData() + at, n));
        at += n;
    }
    return links + scanner.finish();
}

// Lines cut here, independently of either scanner: at CR, CRLF counting as one end.
QList<QByteArray> byLines(const QByteArray& page) {
    reference::ByteScanner scanner;
    QList<QByteArray> links;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= page.size(); ++i) {
        if (i < page.size() && page[i] != '\r') continue;
        links += scanner.scanLine(QByteArrayView(page.constData() + start, i - start));
        if (i + 1 < page.size() && page[i + 1] == '\n') ++i;
        start = i + 1;
        if (i + 1 == page.size()) break;  // a page ending in its line end has no empty last line
    }
    return links;
}

QString shown(const QList<QByteArray>& links) {
    QStringList texts;
    for (const QByteArray& link : links) texts << QString::fromLatin1(link.toPercentEncoding());
    return texts.join(QLatin1Char(' '));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const qsizetype blockSize = in.ConsumeIntegralInRange<qsizetype>(1, 256);
    const QString pageAddress =
        QString::fromLatin1(kPages[in.ConsumeIntegralInRange<size_t>(0, std::size(kPages) - 1)]);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray page(rest.data(), qsizetype(rest.size()));
    const QString input = QString::fromLatin1(page.toPercentEncoding());

    const QList<QByteArray> expected = reference::linksOf(page);
    const qsizetype whole = qMax<qsizetype>(page.size(), 1);
    const QList<QList<qsizetype>> cuts = {
        {whole}, {blockSize}, {1}, {blockSize, 1, 3 * blockSize + 1, 2, 4, 5}};
    for (const QList<qsizetype>& sizes : cuts) {
        const QList<QByteArray> found = inBlocks(page, sizes);
        if (found != expected)
            fuzztext::broken("the links are the reference scanner's, whatever the blocks", input,
                             shown(expected) + QStringLiteral(" / ") + shown(found));
    }
    const QList<QByteArray> lines = byLines(page);
    if (lines != expected)
        fuzztext::broken("a page fed whole reads as its lines", input,
                         shown(expected) + QStringLiteral(" / ") + shown(lines));

    for (const QByteArray& link : expected) {
        if (link.size() > PictureScanner::kMaxLink || link.contains('\r'))
            fuzztext::broken("a link is short and within one line", input, shown({link}));
        // Any address may come out: one the transfer fetches, or one it
        // refuses (that picture then fails the page, as a missing one does).
        engine::pictureAddress(pageAddress, link);
    }
    return 0;
}
