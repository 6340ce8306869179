// Form1's status: the speed shown once a second, the outcome lists and the
// event log.
#include "app/registry.h"
#include "dropbar/dialog4.h"
#include "entry/rules/ownfiles.h"
#include "platform/clock.h"
#include "platform/filesystem.h"
#include "scheduler/form1.h"
#include "scheduler/rules/displaytext.h"

void Form1::Timer2_Timer() {
    speed_kb = received_kb - last_received_kb;
    const scheduler::SpeedTexts texts = scheduler::speedTexts(speed_kb);
    Dialog4* bar = win<Dialog4>();
    bar->Label10->setVisible(texts.busy);
    Label9->setText(texts.line);
    setWindowTitle(texts.caption);
    bar->Label3->setText(texts.bar);
    last_received_kb = received_kb;
}

// One line per outcome in downloads.log in the working folder, only while the
// log is on: with it off no file is touched.
void Form1::writeLog(bool ok) {
    if (log_enabled != 1) return;
    const QDateTime now = platform::Clock::now();
    platform::FileSystem::AppendLine(
        ownfiles::kLogFile, scheduler::logLine(ok, platform::Clock::shortDate(now),
                                               platform::Clock::longTime(now), Label3->text()));
}

void Form1::markLast(const QString& outcome) {
    if (QListWidgetItem* last = List2->item(List2->count() - 1)) last->setText(outcome);
}

void Form1::selectLast() {
    List1->setCurrentRow(List1->count() - 1);
    List2->setCurrentRow(List2->count() - 1);
}
