// Form1's transfer: the end of each request of a round, the page written to
// its target, the pictures it links to, and the way on to the next row.
#include <QElapsedTimer>
#include <algorithm>
#include <optional>

#include "app/registry.h"
#include "dropbar/dialog4.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scheduler/form1.h"
#include "scheduler/rules/contentlength.h"
#include "scheduler/rules/datedname.h"
#include "scheduler/rules/displaytext.h"
#include "scheduler/rules/picturescan.h"

namespace {

constexpr qint64 kRolledUp = 263;
constexpr int kChunk = 1024;
// The page reaches the disk in blocks of this size, and is read back so for the scan.
constexpr qsizetype kBlock = 256 * 1024;
// Bytes taken at once while the body arrives: as much as the transfer control
// keeps in memory, so the pieces it received are written without a copy.
constexpr qint64 kArrived = platform::Inet::memoryLimit;
// Labels follow the count at most this often while the chunks come.
constexpr qint64 kRefreshMs = 200;

class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.left(end);
}

int progressValue(qint64 value) { return int(std::clamp<qint64>(value, 0, INT_MAX)); }

}  // namespace

void Form1::Inet1_StateChanged(int State) {
    Timer1->stop();
    if (round_finished) {
        Timer1->start();
        return;
    }
    switch (State) {
        case platform::Inet::icConnecting:
            ProgressBar1->show();
            ProgressBar2->show();
            ProgressBar2->setValue(0);
            return;
        case platform::Inet::icReceivingResponse:
            if (!transfer_started) return;
            try {
                bodyArrived();
            } catch (...) {
                errorPath();
            }
            return;
        case platform::Inet::icError:
            errorPath();
            return;
        case platform::Inet::icResponseCompleted:
            try {
                transferCompleted();
            } catch (...) {
                errorPath();
            }
            return;
        default:
            return;
    }
}

// Body bytes of a started download: written beside the target while the rest
// is still on its way.
void Form1::bodyArrived() {
    if (!page_) openPage();
    for (QByteArray bytes = Inet1->ReadAvailable(kArrived); !bytes.isEmpty();
         bytes = Inet1->ReadAvailable(kArrived))
        takeBytes(bytes);
    showReceivedThrottled();
}

void Form1::transferCompleted() {
    markLast(QStringLiteral("OK"));
    selectLast();
    // Only a real download touches files; a skip request that completes does not.
    if (transfer_started) {
        if (!page_) openPage();
        for (QByteArray chunk = Inet1->GetChunk(kChunk); !chunk.isEmpty();
             chunk = Inet1->GetChunk(kChunk)) {
            takeBytes(chunk);
            showReceivedThrottled();
        }
        page_->writer.write(page_->block);
        showReceived(page_->wholeSize);
        // The page takes the target's place before its pictures are looked for.
        page_->writer.commit();
        Label7[1]->setText(QStringLiteral("File downloaded"));
        const QString page = withoutTrailingBlanks(target_path);
        const std::optional<QList<QByteArray>> links = pictureLinks();
        page_.reset();
        fetchPictures(page, links);
        writeLog(true);
    }
    shrinkDropBar(false);
    nextRow();
}

// The first bytes of the body, or its end when it came at once: the target's
// name for this run, the announced size, and the file beside the target. A
// Content-length that is not a number fails before any byte is written.
void Form1::openPage() {
    if (keep_copies_flag.trimmed() == QStringLiteral("1"))
        target_path = scheduler::datedName(target_path, platform::Clock::shortDate(), current_hour);
    Timer1->stop();

    const QString header = Inet1->GetHeader(QStringLiteral("Content-length"));
    ProgressBar2->setValue(0);
    qint64 wholeSize = 2;
    if (!header.isEmpty()) {
        const std::optional<qint64> length = scheduler::contentLength(header);
        if (!length) throw TransferError("Content-length is not a number");
        wholeSize = *length;
    } else {
        ProgressBar2->hide();
    }
    ProgressBar2->setMaximum(progressValue(qMax<qint64>(1, wholeSize / 1024)));

    // The body goes to a file beside the target, which takes the target's place
    // only once the whole body is there: a failure leaves the old target as it was.
    const QString file = withoutTrailingBlanks(target_path);
    Label4->setText(target_path);
    platform::AtomicWriter::removeStale(file);
    page_ = std::make_unique<PageStream>(file);
    page_->wholeSize = wholeSize;
    page_->block.reserve(kBlock + kChunk);
    page_->sinceShown.start();
}

void Form1::takeBytes(const QByteArray& bytes) {
    PageStream& page = *page_;
    bytes_received += bytes.size();
    if (page.block.isEmpty() && bytes.size() >= kBlock) {
        page.writer.write(bytes);
    } else {
        page.block += bytes;
        if (page.block.size() >= kBlock) {
            page.writer.write(page.block);
            page.block.truncate(0);
        }
    }
    if (page.linksKept) {
        for (QByteArray& link : page.scanner.feed(bytes)) {
            page.linkBytes += link.size() + qint64(sizeof(QByteArray));
            page.links.append(std::move(link));
        }
        if (page.linkBytes > kept_link_bytes) {
            page.linksKept = false;
            page.links = {};
        }
    }
    if (!page.shownReading) {
        Label7[1]->setText(QStringLiteral("Reading and writing data stream"));
        page.shownReading = true;
    }
}

void Form1::showReceivedThrottled() {
    if (page_->sinceShown.elapsed() < kRefreshMs) return;
    showReceived(page_->wholeSize);
    page_->sinceShown.restart();
}

void Form1::showReceived(qint64 wholeSize) {
    const qint64 kb = bytes_received / 1024;
    if (ProgressBar2->maximum() >= kb) ProgressBar2->setValue(progressValue(kb));
    received_kb = (bytes_received + 512) / 1024;
    Label8->setText(scheduler::sizeText(bytes_received));
    Label10->setText(ProgressBar2->isVisibleTo(this) ? scheduler::sizeText(wholeSize)
                                                     : QStringLiteral(" NON"));
}

// The relative ".jpg" links found while the body arrived, in order; none when
// there were too many to keep (the saved page is then read again).
std::optional<QList<QByteArray>> Form1::pictureLinks() {
    if (!page_->linksKept) return std::nullopt;
    QList<QByteArray> links = std::move(page_->links);
    links += page_->scanner.finish();
    return links;
}

// Every relative ".jpg" link of the saved page, fetched and saved beside it as
// <page>1.jpg, <page>2.jpg, ...
void Form1::fetchPictures(const QString& page, const std::optional<QList<QByteArray>>& links) {
    qint64 pictures = 0;
    const auto fetch = [&](const QList<QByteArray>& found) {
        for (const QByteArray& link : found) {
            ++pictures;
            const QString address = scheduler::pictureAddress(Label3->text(), link);
            win<Dialog4>()->Label10->setVisible(true);
            Label7[1]->setText(QStringLiteral("Picture in progress.."));
            // Whole or not at all, like the page; no flush to the disk each time.
            // It goes to the file piece by piece: a picture of any size costs
            // little memory.
            platform::AtomicWriter picture(page + QString::number(pictures) +
                                           QStringLiteral(".jpg"));
            Inet2->OpenURL(address, [&picture](const QByteArray& piece) { picture.write(piece); });
            win<Dialog4>()->Label10->setVisible(false);
            Label12->setText(QString::number(pictures));
            picture.commit();
        }
    };
    if (links) {
        fetch(*links);
        return;
    }
    scheduler::PictureScanner scanner;
    platform::FileReader reader(page);
    for (QByteArray block = reader.read(kBlock); !block.isEmpty(); block = reader.read(kBlock))
        fetch(scanner.feed(block));
    fetch(scanner.finish());
}

// A failed request, or a failure while its page was written or scanned: the
// row is marked and the round goes on. A row passed over because it is not due
// this hour comes here too, silently.
void Form1::errorPath() {
    page_.reset();  // the file beside the target goes; the target stays as it was
    for (;;) {
        Timer1->stop();
        if (transfer_started) {
            round_all_ok = false;
            Inet1->Cancel();
            Label7[1]->setText(QStringLiteral("File error"));
            Label8->clear();
            Label10->clear();
            markLast(QStringLiteral("ERROR"));
            try {
                writeLog(false);
            } catch (...) {
                // The error line is all that could be said; the round goes on without it.
            }
            selectLast();
        }
        shrinkDropBar(true);
        try {
            nextRow();
            return;
        } catch (...) {
            // The next row's request could not be issued: that row fails the same way.
        }
    }
}

void Form1::nextRow() {
    if (!due_rows.atEnd()) due_rows.MoveNext();
    busca_base_datos();
}

void Form1::shrinkDropBar(bool onlyWithAddress) {
    Dialog4* bar = win<Dialog4>();
    if (bar->geometryTw.height() == kRolledUp) return;
    if (onlyWithAddress && bar->Text1->text().isEmpty()) return;
    bar->geometryTw.walkHeight(1215, 810);
    bar->label13Tw.setTop(240);
}
