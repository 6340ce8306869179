#include "engine/round.h"

#include <QHash>
#include <QSet>
#include <map>

#include "engine/rules/missedhours.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "schedule/lastround.h"
#include "schedule/ownfiles.h"
#include "schedule/schedule.h"
#include "engine/rules/contentlength.h"
#include "engine/rules/datedname.h"
#include "engine/rules/displaytext.h"
#include "schedule/hours.h"

namespace engine {

namespace {

constexpr int kChunk = 1024;
// A saved page is read back in blocks of this size for the scan.
constexpr qsizetype kBlock = 256 * 1024;
// Bytes taken at once while the body arrives: as much as the transfer control
// keeps in memory, so the pieces it received are written without a copy.
constexpr qint64 kArrived = platform::Inet::memoryLimit;
// The view follows the count at most this often while the chunks come.
constexpr qint64 kRefreshMs = 200;
// Pictures of a page fetched side by side.
constexpr int kPicturesAtOnce = 4;
// A tick waits no longer than this for a schedule another program holds.
constexpr int kTickBusyTimeoutMs = 500;
// A single-label host no resolver knows: the request fails at once.
const QString kSkipHost = QStringLiteral("invalid");

class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A kept copy never takes the name of a file, nor of a folder.
bool nameTaken(const QString& target) {
    const QString name = schedule::withoutTrailingBlanks(target);
    return platform::FileSystem::FileExists(name) || platform::FileSystem::FolderExists(name);
}

// What the exception being handled says about why a row failed.
QString currentReason() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

}  // namespace

Round::Round(platform::Inet* page, platform::Inet* pictures, QObject* parent)
    : QObject(parent), Inet1(page), Inet2(pictures) {}

Round::~Round() = default;

bool Round::tick(const QDateTime& now) {
    std::unique_ptr<platform::Database> db = schedule::open(kTickBusyTimeoutMs);
    const QString hour = schedule::hourCode(now.time());
    if (hour == current_hour) {
        previous_hour = current_hour;
        return false;
    }
    // Everything the round needs is read before its hour counts as begun: a
    // schedule held by another program leaves the hour for the next tick.
    QList<WalkRow> due;
    QList<qint64> passedAfter;
    qint64 count = 0;
    schedule::forEachOnDay(
        *db, schedule::weekdayNumber(now.date()),
        [&](const QString& hora) {
            const int times = schedule::countHour(hora, hour);
            count += times;
            if (times > 0) return true;
            if (!passedAfter.isEmpty()) ++passedAfter.last();
            return false;
        },
        [&](WalkRow&& row) {
            due.append(std::move(row));
            passedAfter.append(0);
        });
    QList<WalkRow> missed;
    if (catch_up_enabled) missed = missedRows(*db, now, due);
    previous_hour = current_hour;
    current_hour = hour;
    db.reset();  // the round walks what it kept: nothing holds the schedule meanwhile
    schedule::recordLastRound(roundStamp(now));

    // A round begins.
    round_all_ok = true;
    view_->roundBegins(count + missed.size());

    transfer_started = false;
    catch_up_rows = std::move(missed);
    catch_up_next = 0;
    due_rows = std::move(due);
    passed_after = std::move(passedAfter);
    due_next = 0;
    passes_left = 0;
    if (walkDone()) {  // nothing due this hour
        view_->roundFinished(true);
        emit roundEnded(true);
        return true;
    }
    running_ = true;
    startFirstDownload();
    return true;
}

// The rows due in the hours missed since the last round recorded, each once,
// by hour and then as stored. A row due this hour as well is left to this
// hour's walk. Only the rows fetched are kept.
QList<Round::WalkRow> Round::missedRows(platform::Database& db, const QDateTime& now,
                                        const QList<WalkRow>& dueNowRows) {
    const QList<MissedHour> hours = missedHours(schedule::lastRound(), now);
    const QSet<WalkRow> dueNow(dueNowRows.cbegin(), dueNowRows.cend());
    QHash<int, QList<WalkRow>> ofDay;  // per weekday, its rows due in one of its missed hours
    for (const MissedHour& past : hours) {
        if (ofDay.contains(past.weekday)) continue;
        QStringList dayHours;
        for (const MissedHour& other : hours)
            if (other.weekday == past.weekday) dayHours << other.hour;
        QList<WalkRow>& rows = ofDay[past.weekday];
        schedule::forEachOnDay(
            db, past.weekday,
            [&dayHours](const QString& hora) {
                for (const QString& hour : dayHours)
                    if (schedule::containsHour(hora, hour)) return true;
                return false;
            },
            [&](WalkRow&& row) {
                if (!dueNow.contains(row)) rows.append(std::move(row));
            });
    }
    QList<WalkRow> missed;
    QSet<WalkRow> taken;
    for (const MissedHour& past : hours)
        for (const WalkRow& row : ofDay[past.weekday])
            if (schedule::containsHour(row.hora, past.hour) && !taken.contains(row)) {
                taken.insert(row);
                missed.append(row);
            }
    return missed;
}

Round::WalkRow Round::rowHere() const {
    if (inCatchUp()) return catch_up_rows[catch_up_next];
    if (passingOver()) return {};
    return due_rows[due_next];
}

void Round::startFirstDownload() {
    const WalkRow row = rowHere();
    transfer_started = true;
    job_number = 1;
    current_address = row.origen;
    target_path = row.destino;
    keep_copies_flag = row.sobreescribir;
    view_->downloadStarts(job_number, current_address, target_path);
    bytes_received = 0;
    try {
        issueRequest();
    } catch (...) {
        // An address that cannot be requested at all is this row's error.
        errorPath(currentReason());
        return;
    }
    view_->downloadRequested(job_number);
    view_->statusChanged(QStringLiteral("Negotiating transmision"));
}

// The next row of the round: its download when it is due, else the skip
// request, whose failure brings the walk back here.
void Round::busca_base_datos() {
    if (walkDone()) {
        endRound(round_all_ok);
        return;
    }
    // Nothing of this row is started yet, whatever fails while reading it.
    transfer_started = false;
    view_->statusChanged(QStringLiteral("Looking for download..."));
    const WalkRow row = rowHere();
    keep_copies_flag = row.sobreescribir;
    view_->statusChanged(QStringLiteral("Connecting..."));

    if (!passingOver()) {
        transfer_started = true;
        current_address = row.origen;
        target_path = row.destino;
        bytes_received = 0;
        ++job_number;
        view_->downloadStarts(job_number, row.origen, row.destino);
        issueRequest();
        view_->downloadRequested(job_number);
    }
    view_->statusChanged(QStringLiteral("Negotiating transmision..."));
    if (!transfer_started) {
        Inet1->URL = kSkipHost;
        Inet1->Execute(QStringLiteral("http://") + kSkipHost,
                       QStringLiteral("GET http://") + kSkipHost);
    }
}

void Round::issueRequest() {
    page_.reset();  // what an abandoned request left half written goes
    Inet1->URL = current_address;
    Inet1->Execute(current_address, QStringLiteral("GET ") + current_address);
}

bool Round::Inet1_StateChanged(int State) {
    if (!running_) return false;
    switch (State) {
        case platform::Inet::icConnecting:
            view_->connecting();
            break;
        case platform::Inet::icReceivingResponse:
            if (!transfer_started) break;
            try {
                bodyArrived();
            } catch (...) {
                errorPath(currentReason());
            }
            break;
        case platform::Inet::icError:
            errorPath(Inet1->errorText());
            break;
        case platform::Inet::icResponseCompleted:
            try {
                transferCompleted();
            } catch (...) {
                errorPath(currentReason());
            }
            break;
        default:
            break;
    }
    return true;
}

void Round::stop() {
    running_ = false;
    Inet1->Cancel();
    page_.reset();
}

// Body bytes of a started download: written beside the target while the rest
// is still on its way.
void Round::bodyArrived() {
    if (!page_) openPage();
    for (QByteArray bytes = Inet1->ReadAvailable(kArrived); !bytes.isEmpty();
         bytes = Inet1->ReadAvailable(kArrived))
        takeBytes(bytes);
    showReceivedThrottled();
}

void Round::transferCompleted() {
    view_->pageArrived();
    // Only a real download touches files; a skip request that completes does not.
    if (transfer_started) {
        if (!page_) openPage();
        for (QByteArray chunk = Inet1->GetChunk(kChunk); !chunk.isEmpty();
             chunk = Inet1->GetChunk(kChunk)) {
            takeBytes(chunk);
            showReceivedThrottled();
        }
        view_->received(bytes_received, page_->wholeSize);
        // The page takes the target's place before its pictures are looked for.
        commitPage();
        view_->statusChanged(QStringLiteral("File downloaded"));
        const QString page = schedule::withoutTrailingBlanks(target_path);
        const std::optional<QList<QByteArray>> links = pictureLinks();
        page_.reset();
        fetchPictures(page, links);
        writeLog(true);
    }
    view_->rowEnded(RowEnd::Ok);
    nextRow();
}

// The first bytes of the body, or its end when it came at once: the target's
// name for this run, the announced size, and the file beside the target. A
// Content-length that is not a number fails before any byte is written.
void Round::openPage() {
    // A kept copy gets the dated name, or the first of "-2", "-3", ... that no file has.
    int copy = 0;
    std::function<QString(int)> copyName;
    if (keep_copies_flag.trimmed() == QStringLiteral("1")) {
        copyName = [undated = target_path, date = platform::Clock::shortDate(),
                    hour = current_hour](int n) {
            return engine::datedName(undated, date, hour, n);
        };
        copy = 1;
        while (nameTaken(copyName(copy))) ++copy;
        target_path = copyName(copy);
    }
    // A row that names the schedule, the log or the settings never writes them.
    if (ownfiles::isOwnFile(schedule::withoutTrailingBlanks(target_path)))
        throw TransferError("the target is one of the program's own files");

    const QString header = Inet1->GetHeader(QStringLiteral("Content-length"));
    std::optional<qint64> announced;
    if (!header.isEmpty()) {
        announced = engine::contentLength(header);
        if (!announced) throw TransferError("Content-length is not a number");
    }
    view_->pageOpened(target_path, announced);

    // The body goes to a file beside the target, which takes the target's place
    // only once the whole body is there: a failure leaves the old target as it was.
    const QString file = schedule::withoutTrailingBlanks(target_path);
    platform::AtomicWriter::removeStale(file);
    platform::AtomicWriter::removeStaleNumbered(file, QStringLiteral(".jpg"));  // its pictures'
    page_ = std::make_unique<PageStream>(file);
    page_->copy = copy;
    page_->copyName = std::move(copyName);
    page_->wholeSize = announced.value_or(2);
    page_->sinceShown.start();
}

// The page takes the target's place; a kept copy never replaces a file, and
// takes the next free name when one took its own since the page was opened.
void Round::commitPage() {
    PageStream& page = *page_;
    if (page.copy == 0) return page.writer.commit();
    while (!page.writer.commitAsNew()) {
        target_path = page.copyName(++page.copy);
        page.writer.setTarget(schedule::withoutTrailingBlanks(target_path));
    }
}

void Round::takeBytes(const QByteArray& bytes) {
    PageStream& page = *page_;
    bytes_received += bytes.size();
    page.writer.write(bytes);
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
        view_->statusChanged(QStringLiteral("Reading and writing data stream"));
        page.shownReading = true;
    }
}

void Round::showReceivedThrottled() {
    if (page_->sinceShown.elapsed() < kRefreshMs) return;
    view_->received(bytes_received, page_->wholeSize);
    page_->sinceShown.restart();
}

// The relative ".jpg" links found while the body arrived, in order; none when
// there were too many to keep (the saved page is then read again).
std::optional<QList<QByteArray>> Round::pictureLinks() {
    if (!page_->linksKept) return std::nullopt;
    QList<QByteArray> links = std::move(page_->links);
    links += page_->scanner.finish();
    return links;
}

// The pictures of one page as a batch of fetches: each written beside the page
// as it arrives, whole or not at all (no flush to the disk each time), and
// saved in the order of the page, so a failure leaves the pictures before it
// saved and none after it.
class Round::Pictures : public platform::InetBatch {
public:
    Pictures(Round& round, const QString& page, std::optional<QList<QByteArray>> links)
        : round_(round), page_(page), pageBytes_(round.bytes_received) {
        if (links) {
            links_ = std::move(*links);
        } else {
            reader_ = std::make_unique<platform::FileReader>(page);
        }
    }

    std::optional<QString> next() override {
        const std::optional<QByteArray> link = nextLink();
        if (!link) return std::nullopt;
        const qint64 number = ++handedOut_;
        if (number == saved_ + 1) announce(number);
        const QString address = engine::pictureAddress(round_.current_address, *link);
        files_[number] = std::make_unique<platform::AtomicWriter>(page_ + QString::number(number) +
                                                                  QStringLiteral(".jpg"));
        return address;
    }

    void write(qint64 n, QByteArrayView bytes) override {
        files_.at(n + 1)->write(bytes);
        written_ += bytes.size();
    }

    void done(qint64 n) override {
        const qint64 number = n + 1;
        const std::unique_ptr<platform::AtomicWriter> file = std::move(files_.at(number));
        files_.erase(number);
        show(pageBytes_ + written_);
        round_.view_->pictureSaved(number, file->written());
        file->commit();
        saved_ = number;
        if (handedOut_ > saved_) announce(saved_ + 1);
    }

    void arrived(qint64 bytes) override { show(pageBytes_ + bytes); }

private:
    // The links kept while the page arrived, or else those of the saved page
    // read again block by block.
    std::optional<QByteArray> nextLink() {
        while (nextLink_ == links_.size()) {
            if (!reader_ || scanned_) return std::nullopt;
            const QByteArray block = reader_->read(kBlock);
            if (block.isEmpty()) {
                links_ = scanner_.finish();
                scanned_ = true;
            } else {
                links_ = scanner_.feed(block);
            }
            nextLink_ = 0;
        }
        return links_[nextLink_++];
    }

    void announce(qint64 number) {
        round_.view_->pictureStarts(number);
        round_.view_->statusChanged(QStringLiteral("Picture in progress.."));
    }

    // The count only grows, though the reports of bytes arrived come late.
    void show(qint64 bytes) {
        shown_ = qMax(shown_, bytes);
        round_.view_->picturesReceived(shown_);
    }

    Round& round_;
    const QString page_;
    const qint64 pageBytes_;
    QList<QByteArray> links_;
    qsizetype nextLink_ = 0;
    std::unique_ptr<platform::FileReader> reader_;
    engine::PictureScanner scanner_;
    bool scanned_ = false;
    qint64 handedOut_ = 0;
    qint64 saved_ = 0;
    qint64 written_ = 0;
    qint64 shown_ = 0;
    std::map<qint64, std::unique_ptr<platform::AtomicWriter>> files_;  // by number, not saved yet
};

// Every relative ".jpg" link of the saved page, fetched and saved beside it as
// <page>1.jpg, <page>2.jpg, ...
void Round::fetchPictures(const QString& page, const std::optional<QList<QByteArray>>& links) {
    // The pictures of a page go beside it under one reading of the drive letters.
    const platform::FileSystem::HeldDrives drives;
    Pictures pictures(*this, page, links);
    Inet2->OpenURLs(pictures, kPicturesAtOnce);
}

// A failed request, or a failure while its page was written or scanned: the
// row is marked, the view is told why, and the round goes on. A row passed
// over because it is not due this hour comes here too, silently.
void Round::errorPath(const QString& reason) {
    page_.reset();  // the file beside the target goes; the target stays as it was
    QString why = reason;
    for (;;) {
        if (transfer_started) {
            round_all_ok = false;
            Inet1->Cancel();
            try {
                writeLog(false);
            } catch (...) {
                // The error line is all that could be said; the round goes on without it.
            }
            view_->rowFailed(current_address, target_path, why);
            view_->rowEnded(RowEnd::Failed);
        } else {
            view_->rowEnded(RowEnd::Passed);
        }
        try {
            nextRow();
            return;
        } catch (...) {
            // The next row's request could not be issued: that row fails the same way.
            why = currentReason();
        }
    }
}

void Round::nextRow() {
    if (inCatchUp()) {
        ++catch_up_next;
    } else if (passingOver()) {
        --passes_left;
    } else if (due_next < due_rows.size()) {
        passes_left = passed_after[due_next];
        ++due_next;
    }
    busca_base_datos();
}

void Round::endRound(bool allOk) {
    running_ = false;
    view_->roundFinished(allOk);
    emit roundEnded(allOk);
}

// One line per outcome in downloads.log in the working folder, only while the
// log is on: with it off no file is touched.
void Round::writeLog(bool ok) {
    if (log_enabled != 1) return;
    const QDateTime now = platform::Clock::now();
    platform::FileSystem::AppendLine(
        ownfiles::kLogFile, engine::logLine(ok, platform::Clock::shortDate(now),
                                               platform::Clock::longTime(now), current_address));
}

}  // namespace engine
