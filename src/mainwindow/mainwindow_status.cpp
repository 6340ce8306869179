// MainWindow's status: sizes while a page arrives, the pictures, the speed shown
// once a second and the outcome lists.
#include <algorithm>

#include "windows/registry.h"
#include "dropbar/dropbar.h"
#include "mainwindow/mainwindow.h"
#include "engine/rules/displaytext.h"

namespace {

// The bars take int, so a 64-bit count is held within 0..INT_MAX.
int progressValue(qint64 value) { return int(std::clamp<qint64>(value, 0, INT_MAX)); }

}  // namespace

void MainWindow::Timer2_Timer() {
    // Runs once a second, so the speed is the Kb gained since the last run: totals of 300 then 420
    // give 120.
    speed_kb = received_kb - last_received_kb;
    const engine::SpeedTexts texts = engine::speedTexts(speed_kb);
    DropBar* bar = win<DropBar>();
    // The bar's busy label stays up while speedTexts reports traffic or a picture is still
    // arriving.
    bar->Label10->setVisible(texts.busy || picture_arriving);
    Label9->setText(texts.line);
    setWindowTitle(texts.caption);
    bar->Label3->setText(texts.bar);
    last_received_kb = received_kb;
}

void MainWindow::pageOpened(const QString& target, std::optional<qint64> wholeSize) {
    ProgressBar2->setValue(0);
    if (!wholeSize) ProgressBar2->hide();
    // With no whole size the bar is hidden and the maximum becomes 1 (2 / 1024 is 0, raised to 1);
    // 5000 bytes give a maximum of 4.
    ProgressBar2->setMaximum(progressValue(qMax<qint64>(1, wholeSize.value_or(2) / 1024)));
    Label4->setText(target);
}

void MainWindow::received(qint64 bytes, qint64 wholeSize) {
    const qint64 kb = bytes / 1024;
    if (ProgressBar2->maximum() >= kb) ProgressBar2->setValue(progressValue(kb));
    // Rounds to the nearest Kb: 1535 bytes give 1, 1536 give 2.
    received_kb = (bytes + 512) / 1024;
    Label8->setText(engine::sizeText(bytes));
    // The bar is visible only when pageOpened had a whole size, so without one " NON" is shown in
    // its place.
    Label10->setText(ProgressBar2->isVisibleTo(this) ? engine::sizeText(wholeSize)
                                                     : QStringLiteral(" NON"));
}

void MainWindow::pageArrived() {
    markLast(QStringLiteral("OK"));
    selectLast();
}

void MainWindow::pictureStarts(qint64) {
    picture_arriving = true;
    win<DropBar>()->Label10->setVisible(true);
}

// Picture bytes count toward the speed as the page's do.
void MainWindow::picturesReceived(qint64 bytes) { received_kb = (bytes + 512) / 1024; }

void MainWindow::pictureSaved(qint64 number, qint64) {
    picture_arriving = false;
    win<DropBar>()->Label10->setVisible(false);
    Label12->setText(QString::number(number));
}

void MainWindow::markLast(const QString& outcome) {
    // On an empty list item(-1) gives null and nothing is marked.
    if (QListWidgetItem* last = List2->item(List2->count() - 1)) last->setText(outcome);
}

void MainWindow::selectLast() {
    List1->setCurrentRow(List1->count() - 1);
    List2->setCurrentRow(List2->count() - 1);
}
