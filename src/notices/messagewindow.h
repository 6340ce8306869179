#pragma once

#include <QFrame>
#include <QLabel>

#include "controls/imagebutton.h"

#include "windows/kavowindow.h"


// The message window: the one way any window tells the user something. There
// is one instance; a new message replaces the text of one still open; OK
// unloads it.
class MessageWindow : public KavoWindow {
    Q_OBJECT
public:
    MessageWindow();

    QLabel* Label1 = nullptr;       // the message, line breaks and word wrap
    ImageButton* Image1 = nullptr;  // OK
    QFrame* Picture1 = nullptr;     // background
    QFrame* Shape1 = nullptr;       // frame
    QFrame* Line2 = nullptr;        // rule under the text

    void Image1_Click();
};

// Shows text in the message window: make it visible, set its Label1. Does not wait.
void ShowMessage(const QString& text);
