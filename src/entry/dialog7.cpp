#include "entry/dialog7.h"

// Shell: controls only. The answers come with the follow-up prompt work.
Dialog7::Dialog7() {
    setObjectName(QStringLiteral("Dialog7"));
    Label1 = new QLabel(this);
    Image2 = new ImageButton(QStringLiteral("OK"), this);
    Image3 = new ImageButton(QStringLiteral("Cancel"), this);
}

void Dialog7::Image2_Click() {}
void Dialog7::Image3_Click() {}
