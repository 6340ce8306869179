#include "entry/dialog6.h"

// Shell: controls only. The answers come with the follow-up prompt work.
Dialog6::Dialog6() {
    setObjectName(QStringLiteral("Dialog6"));
    Label1 = new QLabel(this);
    Image2 = new ImageButton(QStringLiteral("OK"), this);
    Image3 = new ImageButton(QStringLiteral("Cancel"), this);
}

void Dialog6::Image2_Click() {}
void Dialog6::Image3_Click() {}
