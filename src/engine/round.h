#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/database.h"
#include "platform/files.h"
#include "platform/inet.h"
#include "schedule/schedule.h"
#include "engine/rules/picturescan.h"

// The round engine: at each new hour it walks the rows due, fetches each page
// to its target (beside it first, renamed over it once whole; a dated name
// when copies are kept), finds the picture links while the page arrives,
// fetches the pictures, and writes the log line. It knows no window: whoever
// shows a round follows it through a RoundView.
namespace engine {

// How one row of a round ended.
enum class RowEnd {
    Ok,      // the page and its pictures are saved
    Failed,  // the row was started and failed
    Passed,  // not due this hour: passed over without a download
};

// What a round tells as it goes. Every call is optional: the default does
// nothing, which is all a round without windows (kavo --once) needs.
class RoundView {
public:
    virtual ~RoundView() = default;
    virtual void roundBegins(qint64 /*dueDownloads*/) {}
    // A due row is about to be requested; job 1 is the first of the round.
    virtual void downloadStarts(qint64 /*job*/, const QString& /*address*/,
                                const QString& /*target*/) {}
    // Its request is on its way.
    virtual void downloadRequested(qint64 /*job*/) {}
    virtual void statusChanged(const QString& /*text*/) {}
    virtual void connecting() {}
    // The first bytes of the body: the target this run writes (a dated name
    // when copies are kept) and the announced size, none when unannounced.
    virtual void pageOpened(const QString& /*target*/, std::optional<qint64> /*wholeSize*/) {}
    virtual void received(qint64 /*bytes*/, qint64 /*wholeSize*/) {}
    virtual void pageArrived() {}
    virtual void pictureStarts(qint64 /*number*/) {}
    // Bytes of the page and of its pictures received so far, while a picture arrives.
    virtual void picturesReceived(qint64 /*bytes*/) {}
    virtual void pictureSaved(qint64 /*number*/, qint64 /*bytes*/) {}
    // A started download failed, and why (what the transfer or the file
    // system said); its rowEnded(Failed) follows.
    virtual void rowFailed(const QString& /*address*/, const QString& /*target*/,
                           const QString& /*reason*/) {}
    virtual void rowEnded(RowEnd /*how*/) {}
    virtual void roundFinished(bool /*allOk*/) {}
};

// One round at a time, driven by the Scheduler, which owns the transfer
// controls and routes the page control's states here.
class Round : public QObject {
    Q_OBJECT
public:
    // Inet1 fetches the pages, Inet2 the pictures; neither is owned. The
    // caller routes Inet1's StateChanged to Inet1_StateChanged.
    Round(platform::Inet* Inet1, platform::Inet* Inet2, QObject* parent = nullptr);
    ~Round() override;

    void setView(RoundView* view) { view_ = view ? view : &silent_; }
    void setLogEnabled(bool on) { log_enabled = on ? 1 : 0; }
    void setCatchUp(bool on) { catch_up_enabled = on; }
    void setKeptLinkBytes(qint64 bytes) { kept_link_bytes = bytes; }

    // A tick of the scheduler: opens the schedule and reads the hour of now.
    // At a new hour the round of the rows due now begins, and its hour is
    // recorded; with catch-up on, the rows of the hours missed since the last
    // round recorded go first. Returns whether this tick saw a new hour.
    // Throws platform::DbBusy when another program holds the schedule (the
    // hour is then left for the next tick), and platform::DbError when it
    // cannot be opened or read.
    bool tick(const QDateTime& now);

    // A state of the page request. Returns false when no round is running to
    // take it.
    bool Inet1_StateChanged(int State);

    // Cancels the page request still running; the round goes no further.
    void stop();

    bool running() const { return running_; }
    bool logEnabled() const { return log_enabled == 1; }
    bool catchUpEnabled() const { return catch_up_enabled; }
    QString currentHour() const { return current_hour; }
    QString previousHour() const { return previous_hour; }
    qint64 bytesReceived() const { return bytes_received; }

signals:
    // The round begun by a tick is over: its rows are exhausted, or none was due.
    void roundEnded(bool allOk);

private:
    using WalkRow = schedule::RoundRow;
    QList<WalkRow> missedRows(platform::Database& db, const QDateTime& now,
                              const QList<WalkRow>& dueNowRows);
    bool inCatchUp() const { return catch_up_next < catch_up_rows.size(); }
    // The row here is one of this hour's rows passed over, not due.
    bool passingOver() const { return !inCatchUp() && passes_left > 0; }
    bool walkDone() const {
        return !inCatchUp() && passes_left == 0 && due_next == due_rows.size();
    }
    WalkRow rowHere() const;
    void startFirstDownload();
    void busca_base_datos();
    void issueRequest();
    void transferCompleted();
    void bodyArrived();
    void openPage();
    void commitPage();
    void takeBytes(const QByteArray& bytes);
    void showReceivedThrottled();
    std::optional<QList<QByteArray>> pictureLinks();
    class Pictures;
    void fetchPictures(const QString& page, const std::optional<QList<QByteArray>>& links);
    void errorPath(const QString& reason);
    void nextRow();
    void endRound(bool allOk);
    void writeLog(bool ok);

    platform::Inet* Inet1;
    platform::Inet* Inet2;

    // State of the round. It walks what the schedule held when it began,
    // keeping only the rows it fetches: the rows of missed hours, then this
    // hour's rows due, each followed by as many rows of today not due as the
    // schedule held after it (each of those walked by a request that fails at
    // once). Rows before the first one due are passed over silently.
    QList<WalkRow> due_rows;
    QList<qint64> passed_after;  // per due row
    qsizetype due_next = 0;      // the due row here, or next after the passes
    qint64 passes_left = 0;
    QString previous_hour;  // the hour code of the tick before
    QString current_hour;
    bool running_ = false;  // a round begun by a tick has rows left to walk
    bool transfer_started = false;
    qint64 job_number = 0;
    QString current_address;
    QString target_path;
    QString keep_copies_flag;
    qint64 bytes_received = 0;
    int log_enabled = 0;
    bool catch_up_enabled = false;
    bool round_all_ok = true;  // every download started in this round ended "OK"
    qint64 kept_link_bytes = 4 * 1024 * 1024;
    // Rows of missed hours, walked before the rows of this hour.
    QList<WalkRow> catch_up_rows;
    qsizetype catch_up_next = 0;
    RoundView silent_;
    RoundView* view_ = &silent_;

    // The page of the current download while its body arrives: the file that
    // takes the target's place once the body is complete, and the picture
    // links found in it so far.
    struct PageStream {
        explicit PageStream(const QString& file) : writer(file) {}
        platform::AtomicWriter writer;
        qint64 wholeSize = 2;
        QElapsedTimer sinceShown;
        bool shownReading = false;
        engine::PictureScanner scanner;
        QList<QByteArray> links;
        qint64 linkBytes = 0;
        bool linksKept = true;  // false: too many to keep; the saved page is scanned again
        int copy = 0;           // of a kept copy, from 1; 0 when the target is replaced
        std::function<QString(int)> copyName;  // a kept copy's name by its number
    };
    std::unique_ptr<PageStream> page_;
};

}  // namespace engine
