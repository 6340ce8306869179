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

void Form1::transferCompleted() {
    markLast(QStringLiteral("OK"));
    selectLast();
    // Only a real download touches files; a skip request that completes does not.
    if (transfer_started) {
        if (keep_copies_flag.trimmed() == QStringLiteral("1"))
            target_path =
                scheduler::datedName(target_path, platform::Clock::shortDate(), current_hour);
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

        writePage(wholeSize);
        Label7[1]->setText(QStringLiteral("File downloaded"));
        fetchPictures(withoutTrailingBlanks(target_path));
        writeLog(true);
    }
    shrinkDropBar(false);
    nextRow();
}

// The body goes to a file beside the target, which takes the target's place
// only once the whole body is there: a failure leaves the old target as it was.
void Form1::writePage(qint64 wholeSize) {
    const QString file = withoutTrailingBlanks(target_path);
    Label4->setText(target_path);
    platform::AtomicWriter::removeStale(file);
    platform::AtomicWriter writer(file);
    QByteArray block;
    block.reserve(kBlock + kChunk);
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool first = true;
    for (QByteArray chunk = Inet1->GetChunk(kChunk); !chunk.isEmpty();
         chunk = Inet1->GetChunk(kChunk)) {
        bytes_received += chunk.size();
        block += chunk;
        if (block.size() >= kBlock) {
            writer.write(block);
            block.truncate(0);
        }
        if (first) {
            Label7[1]->setText(QStringLiteral("Reading and writing data stream"));
            first = false;
        }
        if (sinceShown.elapsed() >= kRefreshMs) {
            showReceived(wholeSize);
            sinceShown.restart();
        }
    }
    writer.write(block);
    showReceived(wholeSize);
    writer.commit();
}

void Form1::showReceived(qint64 wholeSize) {
    const qint64 kb = bytes_received / 1024;
    if (ProgressBar2->maximum() >= kb) ProgressBar2->setValue(progressValue(kb));
    received_kb = (bytes_received + 512) / 1024;
    Label8->setText(scheduler::sizeText(bytes_received));
    Label10->setText(ProgressBar2->isVisibleTo(this) ? scheduler::sizeText(wholeSize)
                                                     : QStringLiteral(" NON"));
}

// Every relative ".jpg" link of the saved page, fetched and saved beside it as
// <page>1.jpg, <page>2.jpg, ...
void Form1::fetchPictures(const QString& page) {
    qint64 pictures = 0;
    scheduler::PictureScanner scanner;
    platform::FileReader reader(page);
    const auto fetch = [&](const QList<QByteArray>& links) {
        for (const QByteArray& link : links) {
            ++pictures;
            const QString address = scheduler::pictureAddress(Label3->text(), link);
            win<Dialog4>()->Label10->setVisible(true);
            Label7[1]->setText(QStringLiteral("Picture in progress.."));
            const QByteArray bytes = Inet2->OpenURL(address);
            win<Dialog4>()->Label10->setVisible(false);
            Label12->setText(QString::number(pictures));
            // Whole or not at all, like the page; no flush to the disk each time.
            platform::AtomicWriter picture(page + QString::number(pictures) +
                                           QStringLiteral(".jpg"));
            picture.write(bytes);
            picture.commit();
        }
    };
    for (QByteArray block = reader.read(kBlock); !block.isEmpty(); block = reader.read(kBlock))
        fetch(scanner.feed(block));
    fetch(scanner.finish());
}

// A failed request, or a failure while its page was written or scanned: the
// row is marked and the round goes on. A row passed over because it is not due
// this hour comes here too, silently.
void Form1::errorPath() {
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
