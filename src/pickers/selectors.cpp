/*
 * Keeps a pair of hour lists and seven day boxes in step: selecting an hour in either list moves
 * it to the other at its ordered place. The moving_ flag marks moves and bulk clears in progress,
 * so the selection signals they raise set off no further moves. ReadHours and ReadDays turn the
 * state into codes.
 */
#include "pickers/selectors.h"

#include <QCheckBox>
#include <QListWidget>

#include "controls/imagebutton.h"

SelectorSet::SelectorSet(QListWidget* available, QListWidget* chosen,
                         std::array<QCheckBox*, 7> days, ImageButton* allHours,
                         ImageButton* allDays, QObject* parent)
    : QObject(parent), available_(available), chosen_(chosen), days_(days) {
    for (QListWidget* list : {available_, chosen_}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSortingEnabled(false);  // order is kept by addOrdered
    }
    connect(available_, &QListWidget::itemSelectionChanged, this,
            [this] { onSelection(available_, chosen_); });
    connect(chosen_, &QListWidget::itemSelectionChanged, this,
            [this] { onSelection(chosen_, available_); });
    if (allHours) connect(allHours, &ImageButton::clicked, this, &SelectorSet::AllHours);
    if (allDays) connect(allDays, &ImageButton::clicked, this, &SelectorSet::AllDays);
}

QStringList SelectorSet::hourLabels() {
    QStringList labels;
    labels.reserve(24);
    // Zero-padded, so text order is time order: "09:00" sorts before "10:00".
    for (int h = 0; h < 24; ++h) labels << QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    return labels;
}

void SelectorSet::addOrdered(QListWidget* list, const QString& label) {
    int row = 0;
    while (row < list->count() && list->item(row)->text() <= label) ++row;
    list->insertItem(row, label);
}

void SelectorSet::Fill() {
    for (const QString& label : hourLabels()) addOrdered(available_, label);
}

void SelectorSet::AllHours() {
    // Set so that the selection changes raised by clear() move nothing.
    moving_ = true;
    chosen_->clear();
    available_->clear();
    for (const QString& label : hourLabels()) chosen_->addItem(label);
    moving_ = false;
}

void SelectorSet::AllDays() {
    for (QCheckBox* box : days_) box->setChecked(true);
}

void SelectorSet::Reset() {
    moving_ = true;
    chosen_->clear();
    available_->clear();
    moving_ = false;
    Fill();
    for (QCheckBox* box : days_) box->setChecked(false);
}

QString SelectorSet::ReadHours() {
    QString hours;
    chosen_->clearSelection();
    while (chosen_->count() > 0) {
        // The first two characters are the hour: chosen "03:00" and "14:00" give "0314", and both
        // go back to the available list.
        hours += chosen_->item(0)->text().left(2);
        move(chosen_, available_, chosen_->item(0));
    }
    return hours;
}

QString SelectorSet::ReadDays() const {
    QString value;
    for (const QCheckBox* box : days_)
        value += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return value;
}

bool SelectorSet::anyDay() const {
    for (const QCheckBox* box : days_)
        if (box->isChecked()) return true;
    return false;
}

void SelectorSet::onSelection(QListWidget* from, QListWidget* to) {
    // Skips the signals that move() and the bulk clears raise themselves.
    if (moving_) return;
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty()) return;
    move(from, to, selected.first());
}

void SelectorSet::move(QListWidget* from, QListWidget* to, QListWidgetItem* item) {
    moving_ = true;
    const QString label = item->text();
    addOrdered(to, label);
    delete from->takeItem(from->row(item));
    from->clearSelection();
    // Leaves no row selected or current in the list the entry left.
    from->setCurrentRow(-1, QItemSelectionModel::Clear);
    to->clearSelection();
    moving_ = false;
}
