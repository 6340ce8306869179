// Form1's hourly scheduler: the tick, the start of a round and the walk
// through its rows.
#include <algorithm>

#include "app/registry.h"
#include "dropbar/dialog4.h"
#include "notices/dialog.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "scheduler/form1.h"
#include "scheduler/rules/hours.h"

namespace {

// This is the drop bar height at which growDropBar leaves the bar as it is.
constexpr qint64 kRolledUp = 263;
// A single-label host no resolver knows: the request fails at once.
const QString kSkipHost = QStringLiteral("invalid");

}  // namespace

void Form1::Timer1_Timer() {
    try {
        // This runs once, on the first tick: it shows the start notice, unless this is a one-round
        // run or readsAsNumber finds the Constraint setting to be 0, and then it shows the drop
        // bar.
        if (!first_tick_done) {
            const QString constraint = platform::GetSetting(
                schedule::kSettingsApp, QStringLiteral("debug info"), QStringLiteral("Constraint"));
            if (!run_once_ && !scheduler::readsAsNumber(constraint, 0))
                win<Dialog>()->setVisible(true);
            win<Dialog4>()->setVisible(true);
            first_tick_done = true;
        }
        ProgressBar1->hide();
        ProgressBar2->hide();
        const QDateTime now = platform::Clock::now();
        Label7[2]->setText(QStringLiteral("Date ") + platform::Clock::shortDate(now) +
                           QStringLiteral(" Time ") + platform::Clock::longTime(now));
        // The database is opened again on every tick, replacing the one before; a failure here
        // throws into the catch below.
        schedule_db = schedule::open();
        numerodia->setDate(now.date());
        const QString day = scheduler::dayName(scheduler::weekdayNumber(numerodia->date()));
        ProgressBar1->setValue(0);
        oldhora->setText(current_hour);
        current_hour = scheduler::hourCode(now.time());
        Label7[1]->setText(QStringLiteral("Waiting for the next hour downloads..."));
        // oldhora takes the previous hour code before current_hour is renewed, so a round begins
        // only when the code changes: a tick at 08:59:58 gives "08", and the next at 09:00:03
        // gives "09" and starts a round. current_hour starts empty, so the first tick always
        // starts one.
        if (oldhora->text() == current_hour) return;

        // A round begins. The day name comes from the fixed table, never from input.
        round_all_ok = true;
        due_sql = QStringLiteral("SELECT * FROM URL_COPY ") + QStringLiteral(" WHERE ") + day +
                  QStringLiteral("=1");
        // The first pass runs over every row of the day and only sizes ProgressBar1.
        qint64 count = 0;
        for (due_rows = schedule_db->OpenRecordset(due_sql); !due_rows.atEnd(); due_rows.MoveNext())
            count += scheduler::countHour(due_rows.text(QStringLiteral("Hora")), current_hour);
        ProgressBar1->setMinimum(0);
        // The maximum is at least 1, so a round with nothing due still has a valid range (0 rows
        // gives 0..1), and the count is clamped to int.
        ProgressBar1->setMaximum(int(std::clamp<qint64>(count, 1, INT_MAX)));

        transfer_started = false;
        // The recordset is reopened to walk from the first row again; the walk stops on the first
        // due row, and due_rows stays on that row for the transfer.
        due_rows = schedule_db->OpenRecordset(due_sql);
        while (!due_rows.atEnd() && !transfer_started) {
            if (scheduler::containsHour(due_rows.text(QStringLiteral("Hora")), current_hour))
                startFirstDownload(int(qMin<qint64>(count, INT_MAX)));
            else
                due_rows.MoveNext();
        }
        // With no due row the round ends at once and is reported as all OK, and Timer1 keeps
        // running.
        if (!transfer_started) emit roundEnded(true);  // nothing due this hour
    } catch (...) {
        // Any exception in a tick, from the database or from elsewhere, goes to fatal with this
        // message.
        fatal(QStringLiteral(
            "There is not internet connection present, please connect and restart KAVO"));
    }
}

void Form1::startFirstDownload(int count) {
    Picture1->hide();
    transfer_started = true;
    List1->clear();
    List2->clear();
    job_number = 1;
    ProgressBar1->show();
    ProgressBar2->show();

    const QString origen = due_rows.text(QStringLiteral("origen"));
    const QString destino = due_rows.text(QStringLiteral("destino"));
    List1->addItem(origen);
    Label3->setText(origen);
    Label4->setText(destino);
    target_path = destino;
    keep_copies_flag = due_rows.text(QStringLiteral("sobreescribir"));
    List2->addItem(QStringLiteral("ACTUAL"));

    chunk_step = 1024;
    bytes_received = 0;
    round_finished = false;
    growDropBar();
    // Timer1 stops so that no tick starts another round during the transfer; busca_base_datos
    // starts it again once the rows are used up.
    Timer1->stop();
    issueRequest();
    markLast(QStringLiteral("OK"));
    Label7[1]->setText(QStringLiteral("Downloading..."));
    // ProgressBar1 counts the first job as 1 of count.
    if (count != 0) ProgressBar1->setValue(1);
    Label7[1]->setText(QStringLiteral("Negotiating transmision"));
}

// The next row of the round: its download when it is due this hour, else the
// skip request, whose failure brings the walk back here.
void Form1::busca_base_datos() {
    // When the rows are used up, the round is over, ticks resume, and roundEnded reports whether
    // every download ended OK.
    if (due_rows.atEnd()) {
        Timer1->start();
        round_finished = true;
        emit roundEnded(round_all_ok);
        return;
    }
    // Nothing of this row is started yet, whatever fails while reading it.
    transfer_started = false;
    Label7[1]->setText(QStringLiteral("Looking for download..."));
    const QString hora = due_rows.text(QStringLiteral("hora"));
    const QString origen = due_rows.text(QStringLiteral("origen"));
    const QString destino = due_rows.text(QStringLiteral("destino"));
    keep_copies_flag = due_rows.text(QStringLiteral("sobreescribir"));
    Label7[1]->setText(QStringLiteral("Connecting..."));

    if (scheduler::containsHour(hora, current_hour)) {
        transfer_started = true;
        List1->addItem(origen);
        Label3->setText(origen);
        Label4->setText(destino);
        target_path = destino;
        List2->addItem(QStringLiteral("CURRENT"));
        bytes_received = 0;
        chunk_step = 1024;
        ProgressBar2->show();
        Label7[1]->setText(QStringLiteral("Opening stream from ") + Label3->text());
        growDropBar();
        issueRequest();
        ++job_number;
        // job_number counts only the rows actually started. The bar's value is job_number - 1 and
        // is left alone once that passes the maximum: with a maximum of 3, a fifth job gives 4,
        // which is not set.
        if (ProgressBar1->maximum() >= job_number - 1) ProgressBar1->setValue(int(job_number - 1));
        markLast(QStringLiteral("OK"));
    }
    Label7[1]->setText(QStringLiteral("Negotiating transmision..."));
    if (!transfer_started) {
        Inet1->URL = kSkipHost;
        Inet1->Execute(QStringLiteral("http://") + kSkipHost,
                       QStringLiteral("GET http://") + kSkipHost);
    }
}

void Form1::issueRequest() {
    page_.reset();  // what an abandoned request left half written goes
    // The address is taken from Label3, so each caller sets Label3 first.
    const QString address = Label3->text();
    Inet1->URL = address;
    Inet1->Execute(address, QStringLiteral("GET ") + address);
}

void Form1::growDropBar() {
    Dialog4* bar = win<Dialog4>();
    // At the kRolledUp height nothing changes; otherwise the height is walked and the label moved
    // to fixed positions.
    if (bar->geometryTw.height() == kRolledUp) return;
    bar->geometryTw.walkHeight(810, 1215);
    bar->label13Tw.setTop(480);
}
