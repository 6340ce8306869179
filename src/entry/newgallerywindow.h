#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <array>
#include <optional>

#include "windows/kavowindow.h"
#include "controls/imagebutton.h"

class SelectorSet;

// "New gallery": a new download is entered and stored as one row.
class NewGalleryWindow : public KavoWindow {
    Q_OBJECT
public:
    NewGalleryWindow();

    QLineEdit* Text1 = nullptr;      // the URL box
    QLineEdit* Text2 = nullptr;      // the target box
    ImageButton* Image18 = nullptr;  // Folder
    QListWidget* List1 = nullptr;    // available hours
    QListWidget* List2 = nullptr;    // chosen hours
    QCheckBox* Check1 = nullptr;     // Monday ... Check7 Sunday
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    ImageButton* Image17 = nullptr;   // ALL hours
    ImageButton* Image5 = nullptr;    // ALL days
    QCheckBox* Check8 = nullptr;      // "Don't overwrite the downloaded files"
    ImageButton* aceptar = nullptr;   // OK: save
    ImageButton* cancelar = nullptr;  // Cancel

    SelectorSet* selectors = nullptr;

    // Caption labels and the five panels they sit on.
    QLabel* urlCaption = nullptr;          // "Gallery URL:"
    QLabel* targetCaption = nullptr;       // "        Save To:"
    QLabel* hoursHeading = nullptr;        // "   Download hours"
    QLabel* availableCaption = nullptr;    // " Posible:"
    QLabel* chosenCaption = nullptr;       // " Current:"
    QLabel* daysHeading = nullptr;         // "   Download days"
    std::array<QLabel*, 7> dayCaptions{};  // "Monday" ... "Sunday"
    QLabel* overwriteCaption = nullptr;    // beside Check8
    std::array<QFrame*, 5> panels{};       // buttons, address, hours, days, overwrite

    void Form_Load() override;
    void Text1_Change();
    void Text1_LostFocus();
    void Image18_Click();
    void aceptar_Click();
    void cancelar_Click();

protected:
    void titleBarClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QString> inputRefusal(const QString& address, const QString& target);
    void buildPanels();
    void closeWithoutSaving();
};
