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

#include "windows/kavowindow.h"
#include "controls/glyphlabel.h"
#include "controls/imagebutton.h"
#include "engine/round.h"
#include "engine/scheduler.h"

// The main window: start-up and the view of the scheduler's ticks and rounds
// (status, sizes, speed, lists, progress, the drop bar's growth). When rounds
// run is the scheduler's business; this window shows what it reports. It
// starts hidden.
class MainWindow : public KavoWindow, public engine::RoundView {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Controls
    QTimer* Timer2 = nullptr;              // 1000 ms, speed display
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
    QCheckBox* Check3 = nullptr;  // start at login
    QLabel* loginlabel = nullptr;
    QCheckBox* Check4 = nullptr;  // catch-up of missed hours
    QLabel* catchuplabel = nullptr;
    ImageButton* add = nullptr;     // new download
    ImageButton* Image5 = nullptr;  // maintenance
    ImageButton* Image6 = nullptr;  // quick help
    QLabel* Label1 = nullptr;       // "Current URL:"
    QLabel* Label2 = nullptr;       // "Target path:"
    QLabel* Label11 = nullptr;      // "Current site downloaded pics:"

    engine::Scheduler* scheduler = nullptr;  // the ticks and rounds this window shows

    // State
    bool first_tick_done = false;
    qint64 received_kb = 0;
    qint64 last_received_kb = 0;
    qint64 speed_kb = 0;
    bool ignore_log_click = false;
    bool ignore_bar_click = false;
    bool ignore_login_click = false;
    bool ignore_catchup_click = false;
    bool fatal_failure = false;     // the program is ending with a message
    bool picture_arriving = false;  // the drop bar stays busy while it does

    // Handlers and procedures
    void Form_Load() override;
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void Check4_Click();
    void add_Click();
    void Image5_Click();
    void Image6_Click();
    void Label10_Click();
    void Timer2_Timer();
    void crear_base(const QString& P_NOMBRE_BASE);
    void Form_Unload() override;

    // What a tick shows: the clock, and the hour it looked at.
    void tickBegins(const QDateTime& now);
    void tickEnded(const QString& previousHour);

    // What a round shows as it goes.
    void roundBegins(qint64 dueDownloads) override;
    void downloadStarts(qint64 job, const QString& address, const QString& target) override;
    void downloadRequested(qint64 job) override;
    void statusChanged(const QString& text) override;
    void connecting() override;
    void pageOpened(const QString& target, std::optional<qint64> wholeSize) override;
    void received(qint64 bytes, qint64 wholeSize) override;
    void pageArrived() override;
    void pictureStarts(qint64 number) override;
    void picturesReceived(qint64 bytes) override;
    void pictureSaved(qint64 number, qint64 bytes) override;
    void rowEnded(engine::RowEnd how) override;

signals:
    // Creation of the database or a tick failed: the message is shown and every
    // other window unloaded.
    void fatalFailure();

protected:
    void titleBarClose() override;  // the program runs hidden: close only hides

private:
    void buildLayout();
    void fatal(const QString& message);
    void markLast(const QString& outcome);
    void selectLast();
};
