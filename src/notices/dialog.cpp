#include "notices/dialog.h"

// Shell: controls only. The behaviour comes with the start notice work.
Dialog::Dialog() : KavoWindow(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Dialog"));
    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Image1})
        *l = new QLabel(this);
    Check1 = new QCheckBox(this);
    Image2 = new ImageButton(QStringLiteral("OK"), this);
}

void Dialog::Image2_Click() {}
