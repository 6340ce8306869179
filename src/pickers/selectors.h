#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class ImageButton;

// The hour and day selector set of NewGalleryWindow and UpdateGalleryWindow: the available and chosen
// hour lists (both kept in ascending order), seven day boxes Monday first, and
// the All hours and All days images. Selecting an entry in either list moves
// it to the other.
class SelectorSet : public QObject {
    Q_OBJECT
public:
    SelectorSet(QListWidget* available, QListWidget* chosen, std::array<QCheckBox*, 7> days,
                ImageButton* allHours, ImageButton* allDays, QObject* parent = nullptr);

    static QStringList hourLabels();  // "00:00" ... "23:00"

    void Fill();  // appends the 24 labels to the available list
    void AllHours();
    void AllDays();
    void Reset();              // lists emptied and filled, days cleared
    QString ReadHours();       // hour codes of the chosen list; moves them back
    QString ReadDays() const;  // "0"/"1" Monday first
    bool anyDay() const;

    QListWidget* available() const { return available_; }
    QListWidget* chosen() const { return chosen_; }
    const std::array<QCheckBox*, 7>& days() const { return days_; }

    // Adds a label at its ordered place.
    static void addOrdered(QListWidget* list, const QString& label);

private:
    void onSelection(QListWidget* from, QListWidget* to);
    void move(QListWidget* from, QListWidget* to, QListWidgetItem* item);

    QListWidget* available_;
    QListWidget* chosen_;
    std::array<QCheckBox*, 7> days_;
    bool moving_ = false;
};
