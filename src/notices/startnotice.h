#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include "windows/kavowindow.h"
#include "controls/imagebutton.h"

// The start notice, shown at each start until "Don't show me this again".
class StartNotice : public KavoWindow {
    Q_OBJECT
public:
    StartNotice();

    QLabel* Label1 = nullptr;  // product title
    QLabel* Label2 = nullptr;  // disclaimer
    QLabel* Label3 = nullptr;  // "   V 2.0"
    QLabel* Label4 = nullptr;  // "Don't show me this again"
    QLabel* Label5 = nullptr;  // web address
    QLabel* Label6 = nullptr;  // invitation
    QLabel* Label7 = nullptr;  // designer credit
    QLabel* Image1 = nullptr;  // logo
    QCheckBox* Check1 = nullptr;
    ImageButton* Image2 = nullptr;  // OK
    QFrame* Shape1 = nullptr;       // frame round the window
    QFrame* Shape2 = nullptr;       // panel behind the disclaimer

    void Image2_Click();

protected:
    void titleBarClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
