/*
 * Builds the controls of an "Update gallery data" window and hands the two hour lists, the seven
 * day boxes and both ALL buttons to a SelectorSet, which ties them together. The address box
 * starts hidden and Folder starts disabled. Form_Load only clears row_chosen, so the window counts
 * as having no pick.
 */
#include "maintenance/form3.h"

#include "entry/selectors.h"

// Shell: controls only. The behaviour comes with the maintenance work.
Form3::Form3() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Update gallery data"));
    List3 = new QListWidget(this);
    Text1 = new QLineEdit(this);
    Text1->hide();
    Text2 = new QLineEdit(this);
    Image26 = new ImageButton(QStringLiteral("Folder"), this);
    Image26->setEnabled(false);
    Check5 = new QCheckBox(this);
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    Image30 = new ImageButton(QStringLiteral("ALL"), this);
    // Each box is written through a pointer to its field, so Check9 to Check15 are created in that
    // order.
    for (QCheckBox** box : {&Check9, &Check10, &Check11, &Check12, &Check13, &Check14, &Check15})
        *box = new QCheckBox(this);
    Image20 = new ImageButton(QStringLiteral("ALL"), this);
    Image34 = new ImageButton(QStringLiteral("Change"), this);
    Image22 = new ImageButton(QStringLiteral("Delete"), this);
    Image23 = new ImageButton(QStringLiteral("Cancel"), this);
    // The boxes go in Check9 to Check15 order, the Monday to Sunday order given by the field
    // comments.
    selectors = new SelectorSet(List1, List2,
                                {Check9, Check10, Check11, Check12, Check13, Check14, Check15},
                                Image30, Image20, this);
}

void Form3::Form_Load() { row_chosen = false; }
void Form3::List3_Click() {}
void Form3::Image26_Click() {}
void Form3::Image34_Click() {}
void Form3::Image22_Click() {}
void Form3::Image23_Click() {}
