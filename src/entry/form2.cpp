/*
 * Creates the controls of the Form2 entry window: a URL box and a target box, two hour lists,
 * seven day boxes, an eighth box and the Folder, ALL, OK and Cancel buttons. The day boxes and
 * both lists are handed to a SelectorSet.
 */
#include "entry/form2.h"

#include "entry/selectors.h"

// Shell: controls only. The behaviour comes with the new-download work.
Form2::Form2() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("New gallery"));
    Text1 = new QLineEdit(QStringLiteral("http://"), this);
    Text2 = new QLineEdit(this);
    Image18 = new ImageButton(QStringLiteral("Folder"), this);
    List1 = new QListWidget(this);
    List2 = new QListWidget(this);
    for (QCheckBox** box : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check6, &Check7})
        *box = new QCheckBox(this);
    Image17 = new ImageButton(QStringLiteral("ALL"), this);
    Image5 = new ImageButton(QStringLiteral("ALL"), this);
    Check8 = new QCheckBox(this);
    aceptar = new ImageButton(QStringLiteral("OK"), this);
    cancelar = new ImageButton(QStringLiteral("Cancel"), this);
    // The SelectorSet gets the seven day boxes in order and the two ALL buttons; Check8 is not
    // part of it.
    selectors = new SelectorSet(List1, List2, {Check1, Check2, Check3, Check4, Check5, Check6, Check7},
                                Image17, Image5, this);
}

// Loading empties only the target box; the URL box keeps its text.
void Form2::Form_Load() { Text2->clear(); }
void Form2::Text1_Change() {}
void Form2::Text1_LostFocus() {}
void Form2::Image18_Click() {}
void Form2::aceptar_Click() {}
void Form2::cancelar_Click() {}
