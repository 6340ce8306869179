#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/kavowindow.h"
#include "controls/imagebutton.h"

class SelectorSet;

// "Update gallery data": stored downloads are listed, changed or deleted.
class Form3 : public KavoWindow {
    Q_OBJECT
public:
    Form3();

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

    bool row_chosen = false;
    SelectorSet* selectors = nullptr;

    void Form_Load() override;
    void List3_Click();
    void Image26_Click();
    void Image34_Click();
    void Image22_Click();
    void Image23_Click();
};
