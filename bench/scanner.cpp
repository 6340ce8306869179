// The picture-link scanner alone: GB/s on pages of several kinds, each at a
// size and at twice that size (the cost is linear when the two speeds match),
// beside the byte-at-a-time scanner it replaced. The page is fed in blocks of
// 256 KiB, as the round reads a saved page. Time is the thread's CPU time, so
// other work on a shared machine does not count while it holds the core.
// bench/scanner.sh builds and runs it.
//
//   bench_scanner [MiB] [runs] [page]   (default 64 MiB and 2 x 64 MiB, best of 5
//                                        runs, every page; "page": those whose name has it)

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "engine/rules/picturescan.h"
#include "support/referencescan.h"

namespace {

constexpr qsizetype kBlock = 256 * 1024;

// Repeats pieces chosen by the generator until the page has its size.
QByteArray pageOf(qsizetype size, const std::function<QByteArray(QRandomGenerator&)>& piece) {
    QRandomGenerator random(12);
    QByteArray page;
    page.reserve(size + 64 * 1024);
    while (page.size() < size) page += piece(random);
    page.truncate(size);
    return page;
}

QByteArray randomBytes(qsizetype size) {
    QByteArray page(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(page.data()), size / 4);
    return page;
}

QByteArray number(QRandomGenerator& random) { return QByteArray::number(random.bounded(100000)); }

// Ordinary markup: tags with many attributes, links to pages, scripts and
// style sheets on other hosts, text between them; no pictures.
QByteArray htmlPiece(QRandomGenerator& random) {
    const QByteArray n = number(random);
    return "<div class=\"item odd c" + n + "\" id=\"i" + n + "\" data-index=\"" + n +
           "\" data-role=\"listitem\" style=\"margin: 0 4px; color: #333\" title=\"Item number " +
           n +
           "\" aria-label=\"item\">Some words of text, here and there; a sentence or two "
           "that says what the item is about.</div>\n"
           "<a href=\"page" +
           n +
           ".htm\" rel=\"next\" target=\"_self\" class=\"nav\">Next page</a> "
           "<script src=\"https://cdn.example.com/lib" +
           n +
           ".js\" async=\"async\" type=\"text/javascript\"></script>\n"
           "<link rel=\"stylesheet\" href=\"/css/site.css?v=" +
           n + "\" type=\"text/css\" media=\"all\">\n";
}

// A gallery: a table of thumbnails, each linking to its picture.
QByteArray galleryPiece(QRandomGenerator& random) {
    const QByteArray n = number(random);
    return "<td class=\"thumb\" width=\"170\"><a href=\"pics/p" + n +
           ".jpg\" target=\"_blank\"><img src=\"thumbs/t" + n +
           ".jpg\" width=\"160\" height=\"120\" border=\"0\" alt=\"Picture " + n +
           "\"></a><br>Picture " + n + "</td>\r\n";
}

// Pages made to be slow: something to look at every byte or two.
QByteArray equalsPiece(QRandomGenerator&) { return QByteArray("=a").repeated(512); }

QByteArray nearMissPiece(QRandomGenerator& random) {
    static const QByteArrayList kMisses = {".jp ", ".JPG", ".jpe", "htt", "h", ".", "hxtp", ".j"};
    QByteArray value;
    while (value.size() < 4000) value += kMisses[random.bounded(int(kMisses.size()))];
    return "<p title=\"" + value + "\" alt=\"http://h/" + number(random) + ".jp\">\r\n";
}

QByteArray missesBetweenEqualsPiece(QRandomGenerator&) {
    return QByteArray("=.jp=http=.JPG=htt=h.j='.jp\"=").repeated(64);
}

QByteArray dotsPiece(QRandomGenerator&) { return "=\"" + QByteArray(60000, '.') + "\r\n"; }

// The number of links found, the page fed as a round feeds it.
template <typename Scanner>
qsizetype scanWith(const QByteArray& page) {
    Scanner scanner;
    qsizetype links = 0;
    for (qsizetype at = 0; at < page.size(); at += kBlock)
        links +=
            scanner.feed(QByteArrayView(page).sliced(at, qMin(kBlock, page.size() - at))).size();
    return links + scanner.finish().size();
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Figure {
    double gbPerSecond = 0;
    qsizetype links = 0;
};

// The best of several runs.
Figure measure(const QByteArray& page, qsizetype (*scan)(const QByteArray&), int runs) {
    Figure best;
    for (int run = 0; run < runs; ++run) {
        const double start = cpuSeconds();
        best.links = scan(page);
        const double took = cpuSeconds() - start;
        best.gbPerSecond = qMax(best.gbPerSecond, double(page.size()) / took / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[]) {
    const qsizetype mib = argc > 1 ? std::atoi(argv[1]) : 64;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if (mib <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_scanner [MiB] [runs] [page]\n");
        return 2;
    }
    const qsizetype size = mib * 1024 * 1024;

    struct Work {
        const char* name;
        std::function<QByteArray(qsizetype)> make;
    };
    const auto pieces = [](QByteArray (*piece)(QRandomGenerator&)) {
        return [piece](qsizetype n) { return pageOf(n, piece); };
    };
    const Work works[] = {
        {"random bytes", randomBytes},
        {"HTML, no pictures", pieces(htmlPiece)},
        {"gallery page", pieces(galleryPiece)},
        {"hostile: = every other byte", pieces(equalsPiece)},
        {"hostile: near misses in long values", pieces(nearMissPiece)},
        {"hostile: near misses between =", pieces(missesBetweenEqualsPiece)},
        {"hostile: a value of dots", pieces(dotsPiece)},
    };

    std::printf(
        "picture scan, blocks of 256 KiB, best of %d runs; GB/s = 10^9 bytes per CPU second\n",
        runs);
    std::printf("%-38s %10s %10s %7s %12s %10s\n", "page", "GB/s", "GB/s (2x)", "2x/1x",
                "byte-at-a-time", "links");
    for (const Work& work : works) {
        if (!QByteArray(work.name).contains(only)) continue;
        const QByteArray page = work.make(size);
        const Figure one = measure(page, scanWith<engine::PictureScanner>, runs);
        const Figure before = measure(page, scanWith<reference::ByteScanner>, 1);
        if (before.links != one.links) {
            std::fprintf(stderr, "%s: %lld links, the byte-at-a-time scanner finds %lld\n",
                         work.name, qlonglong(one.links), qlonglong(before.links));
            return 1;
        }
        const Figure two = measure(work.make(2 * size), scanWith<engine::PictureScanner>, runs);
        std::printf("%-38s %10.2f %10.2f %7.2f %12.3f %10lld\n", work.name, one.gbPerSecond,
                    two.gbPerSecond, one.gbPerSecond / two.gbPerSecond, before.gbPerSecond,
                    qlonglong(one.links));
        std::fflush(stdout);
    }
    return 0;
}
