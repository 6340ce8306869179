#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <array>
#include <optional>

#include "windows/kavowindow.h"
#include "controls/imagebutton.h"

class SelectorSet;

// "Update gallery data": stored downloads are listed, changed or deleted.
class UpdateGalleryWindow : public KavoWindow {
    Q_OBJECT
public:
    UpdateGalleryWindow();

    QListWidget* List3 = nullptr;    // the download list, by address
    QLineEdit* Text1 = nullptr;      // the picked address (hidden until a pick)
    QLineEdit* Text2 = nullptr;      // target
    ImageButton* Image26 = nullptr;  // Folder
    QCheckBox* Check5 = nullptr;     // "Don't overwrite"
    QListWidget* List1 = nullptr;    // available hours
    QListWidget* List2 = nullptr;    // chosen hours
    ImageButton* Image30 = nullptr;  // ALL hours
    QCheckBox* Check9 = nullptr;     // Monday ... Check15 Sunday
    QCheckBox* Check10 = nullptr;
    QCheckBox* Check11 = nullptr;
    QCheckBox* Check12 = nullptr;
    QCheckBox* Check13 = nullptr;
    QCheckBox* Check14 = nullptr;
    QCheckBox* Check15 = nullptr;
    ImageButton* Image20 = nullptr;  // ALL days
    ImageButton* Image34 = nullptr;  // Change
    ImageButton* Image22 = nullptr;  // Delete
    ImageButton* Image23 = nullptr;  // Cancel

    // Captions
    QLabel* Label1 = nullptr;   // "Select a download from the list:"
    QLabel* Label2 = nullptr;   // "Save To:"
    QLabel* Label13 = nullptr;  // "Don't overwrite"
    QLabel* Label3 = nullptr;   // "Download hours"
    QLabel* Label11 = nullptr;  // "Posible:"
    QLabel* Label12 = nullptr;  // "Current:"
    QLabel* Label21 = nullptr;  // "Download days"
    QLabel* Label14 = nullptr;  // "Monday" ... Label20 "Sunday", above each day box
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;

    bool row_chosen = false;
    SelectorSet* selectors = nullptr;

    void Form_Load() override;
    void List3_Click();
    void Image26_Click();
    void Image34_Click();
    void Image22_Click();
    void Image23_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> inputRefusal() const;
    void fillDownloadList();
    void loadHours(const QString& hora);
    std::array<QCheckBox*, 7> dayBoxes() const;
    bool pickAgain_ = false;  // the press fell on the entry already selected
};
