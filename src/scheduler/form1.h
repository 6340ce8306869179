#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>

#include "app/kavowindow.h"
#include "controls/glyphlabel.h"
#include "controls/imagebutton.h"
#include "platform/database.h"
#include "platform/files.h"
#include "platform/inet.h"
#include "scheduler/rules/picturescan.h"

// The main window: start-up, the hourly scheduler, the transfer with its
// picture scan, the status display and the event log. It starts hidden.
class Form1 : public KavoWindow {
    Q_OBJECT
public:
    Form1();
    ~Form1() override;

    // Controls
    QTimer* Timer1 = nullptr;              // 5000 ms, scheduler tick
    QTimer* Timer2 = nullptr;              // 1000 ms, speed display
    platform::Inet* Inet1 = nullptr;       // page requests
    platform::Inet* Inet2 = nullptr;       // pictures
    QDateEdit* numerodia = nullptr;        // hidden calendar: today's weekday
    QLineEdit* oldhora = nullptr;          // hidden: hour code of the tick before
    QListWidget* List1 = nullptr;          // addresses handled this round
    QListWidget* List2 = nullptr;          // outcome of each, same row
    std::array<QLabel*, 3> Label7{};       // "STATUS:", status line, date and time
    QLabel* Label3 = nullptr;              // current address
    QLabel* Label4 = nullptr;              // current target
    QLabel* Label8 = nullptr;              // received amount
    QLabel* Label9 = nullptr;              // speed line
    ClickLabel* Label10 = nullptr;         // whole size; a click minimises the window
    QLabel* Label12 = nullptr;             // pictures fetched from the current page
    QLabel* Label13 = nullptr;             // "    RECV"
    QLabel* Label14 = nullptr;             // "    SIZE"
    QProgressBar* ProgressBar1 = nullptr;  // jobs of the round
    QProgressBar* ProgressBar2 = nullptr;  // Kb of the current file
    QLabel* Picture1 = nullptr;            // shown until the first download since start
    QCheckBox* Check1 = nullptr;           // event log setting
    QLabel* loglabel = nullptr;
    QCheckBox* Check2 = nullptr;  // small drop bar setting
    QLabel* barralabel = nullptr;
    ImageButton* add = nullptr;     // new download
    ImageButton* Image5 = nullptr;  // maintenance
    ImageButton* Image6 = nullptr;  // quick help
    QLabel* Label1 = nullptr;       // "Current URL:"
    QLabel* Label2 = nullptr;       // "Target path:"
    QLabel* Label11 = nullptr;      // "Current site downloaded pics:"

    // State
    std::unique_ptr<platform::Database> schedule_db;
    QString due_sql;
    platform::Recordset due_rows;
    QString current_hour;
    bool first_tick_done = false;
    bool round_finished = false;
    bool transfer_started = false;
    qint64 job_number = 0;
    QString target_path;
    QString keep_copies_flag;
    qint64 bytes_received = 0;
    qint64 chunk_step = 1024;
    qint64 received_kb = 0;
    qint64 last_received_kb = 0;
    qint64 speed_kb = 0;
    int log_enabled = 0;
    bool ignore_log_click = false;
    bool ignore_bar_click = false;
    bool round_all_ok = true;    // every download started in this round ended "OK"
    bool fatal_failure = false;  // the program is ending with a message
    // Picture links found while a page arrives are kept up to about this much
    // memory; the links of a page with more are found by reading it again.
    qint64 kept_link_bytes = 4 * 1024 * 1024;

    // Handlers and procedures
    void Form_Load() override;
    void Check1_Click();
    void Check2_Click();
    void add_Click();
    void Image5_Click();
    void Image6_Click();
    void Label10_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Inet1_StateChanged(int State);
    void crear_base(const QString& P_NOMBRE_BASE);
    void busca_base_datos();
    void Form_Unload() override;

    // A run of one round (kavo --once): no start notice.
    void setRunOnce(bool once) { run_once_ = once; }

signals:
    // The round begun by a tick is over: its rows are exhausted, or none was due.
    void roundEnded(bool allOk);
    // Creation of the database or a tick failed: the message is shown and every
    // other window unloaded.
    void fatalFailure();

protected:
    void titleBarClose() override;  // the program runs hidden: close only hides

private:
    void buildLayout();
    void fatal(const QString& message);
    void startFirstDownload(int count);
    void issueRequest();
    void transferCompleted();
    void bodyArrived();
    void openPage();
    void takeBytes(const QByteArray& bytes);
    void showReceivedThrottled();
    void showReceived(qint64 wholeSize);
    std::optional<QList<QByteArray>> pictureLinks();
    void fetchPictures(const QString& page, const std::optional<QList<QByteArray>>& links);
    void errorPath();
    void nextRow();
    void markLast(const QString& outcome);
    void selectLast();
    void growDropBar();
    void shrinkDropBar(bool onlyWithAddress);
    void writeLog(bool ok);

    bool run_once_ = false;

    // The page of the current download while its body arrives: the file that
    // takes the target's place once the body is complete, and the picture
    // links found in it so far.
    struct PageStream {
        explicit PageStream(const QString& file) : writer(file) {}
        platform::AtomicWriter writer;
        QByteArray block;  // bytes gathered for the next write
        qint64 wholeSize = 2;
        QElapsedTimer sinceShown;
        bool shownReading = false;
        scheduler::PictureScanner scanner;
        QList<QByteArray> links;
        qint64 linkBytes = 0;
        bool linksKept = true;  // false: too many to keep; the saved page is scanned again
    };
    std::unique_ptr<PageStream> page_;
};
