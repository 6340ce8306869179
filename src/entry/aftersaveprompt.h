#pragma once

#include <QLabel>

#include "windows/kavowindow.h"
#include "controls/imagebutton.h"

// Follow-up prompt after a save in "New gallery".
class AfterSavePrompt : public KavoWindow {
    Q_OBJECT
public:
    AfterSavePrompt();

    QLabel* Label1 = nullptr;
    ImageButton* Image2 = nullptr;  // OK: go on
    ImageButton* Image3 = nullptr;  // Cancel: finish

    void Image2_Click();
    void Image3_Click();
};
