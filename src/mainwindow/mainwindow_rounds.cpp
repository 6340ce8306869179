// What the main window shows of the scheduler: each tick, and the rows of a
// round as they start and end.
#include <algorithm>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "engine/messages.h"
#include "notices/startnotice.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "mainwindow/mainwindow.h"
#include "schedule/hours.h"

// On the first tick only, the start notice is shown unless the stored notice setting reads as the
// number 0, and the drop bar is shown; first_tick_done keeps later ticks from showing either
// again.
void MainWindow::tickBegins(const QDateTime& now) {
    if (!first_tick_done) {
        const QString constraint = platform::GetSetting(
            schedule::kSettingsApp, schedule::kDebugSection, schedule::kNoticeKey);
        if (!schedule::readsAsNumber(constraint, 0)) win<StartNotice>()->setVisible(true);
        win<DropBar>()->setVisible(true);
        first_tick_done = true;
    }
    // Both bars stay hidden between rounds; downloadStarts and connecting show them again when a
    // round has work.
    ProgressBar1->hide();
    ProgressBar2->hide();
    Label7[2]->setText(QStringLiteral("Date ") + platform::Clock::shortDate(now) +
                       QStringLiteral(" Time ") + platform::Clock::longTime(now));
    numerodia->setDate(now.date());
    ProgressBar1->setValue(0);
    Label7[1]->setText(QStringLiteral("Waiting for the next hour downloads..."));
}

// The hidden field keeps the hour code the tick looked at, so the next tick has the hour before
// it.
void MainWindow::tickEnded(const QString& previousHour) { oldhora->setText(previousHour); }

void MainWindow::roundBegins(qint64 dueDownloads) {
    ProgressBar1->setMinimum(0);
    // Clamped to at least 1 so a round with zero due downloads still gives the bar a valid range,
    // and to INT_MAX because the bar takes an int.
    ProgressBar1->setMaximum(int(std::clamp<qint64>(dueDownloads, 1, INT_MAX)));
}

void MainWindow::downloadStarts(qint64 job, const QString& address, const QString& target) {
    // Job 1 opens a round: the previous round's rows are cleared and the placeholder picture
    // hidden, so List1 and List2 hold one row per job of this round, on the same row numbers.
    if (job == 1) {
        Picture1->hide();
        List1->clear();
        List2->clear();
        ProgressBar1->show();
    }
    ProgressBar2->show();
    List1->addItem(address);
    Label3->setText(address);
    Label4->setText(target);
    // This placeholder is overwritten by markLast with OK or ERROR once the row's outcome is
    // known.
    List2->addItem(job == 1 ? QStringLiteral("ACTUAL") : QStringLiteral("CURRENT"));
    if (job != 1) Label7[1]->setText(QStringLiteral("Opening stream from ") + address);
    win<DropBar>()->growForTransfer();
}

void MainWindow::downloadRequested(qint64 job) {
    markLast(QStringLiteral("OK"));
    if (job == 1) Label7[1]->setText(QStringLiteral("Downloading..."));
    // The value is the number of finished jobs, job − 1, but at least 1: job 3 shows 2. A value
    // above the maximum is skipped.
    if (ProgressBar1->maximum() >= job - 1) ProgressBar1->setValue(int(qMax<qint64>(1, job - 1)));
}

void MainWindow::statusChanged(const QString& text) { Label7[1]->setText(text); }

void MainWindow::connecting() {
    ProgressBar1->show();
    ProgressBar2->show();
    ProgressBar2->setValue(0);
}

void MainWindow::rowEnded(engine::RowEnd how) {
    // Every ending clears picture_arriving so Timer2_Timer can hide the bar's busy label; only Ok
    // shrinks the drop bar with false.
    picture_arriving = false;
    switch (how) {
        case engine::RowEnd::Ok:
            win<DropBar>()->shrinkAfterTransfer(false);
            return;
        case engine::RowEnd::Failed:
            Label7[1]->setText(QStringLiteral("File error"));
            Label8->clear();
            Label10->clear();
            markLast(QStringLiteral("ERROR"));
            selectLast();
            win<DropBar>()->shrinkAfterTransfer(true);
            return;
        case engine::RowEnd::Passed:
            win<DropBar>()->shrinkAfterTransfer(true);
            return;
    }
}
