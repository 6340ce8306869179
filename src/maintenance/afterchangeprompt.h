#pragma once

#include <QLabel>

#include "windows/kavowindow.h"
#include "controls/imagebutton.h"

// Follow-up prompt after a change or a delete in "Update gallery data".
class AfterChangePrompt : public KavoWindow {
    Q_OBJECT
public:
    AfterChangePrompt();

    QLabel* Label1 = nullptr;
    ImageButton* Image2 = nullptr;  // OK: go on
    ImageButton* Image3 = nullptr;  // Cancel: finish

    void Image2_Click();
    void Image3_Click();

    // Makes the one prompt visible, then sets its text; does not wait. A prompt
    // already up only gets the new text.
    static void Ask(const QString& text);
};
