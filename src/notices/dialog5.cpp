#include "notices/dialog5.h"

// Shell: controls only. The texts come with the quick help work.
Dialog5::Dialog5() {
    setObjectName(QStringLiteral("Dialog5"));
    setWindowTitle(QStringLiteral("KV V 2.0 Quick help"));
    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Image1}) *l = new QLabel(this);
}
