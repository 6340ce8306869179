/*
 * Creates the folder dialog's label, drive, folder and file lists, name box and two buttons as
 * children of the window. Cancel and the title bar close both only hide it, so the instance and
 * whatever its boxes hold are there when it is shown again.
 */
#include "maintenance/dialog1.h"

// Shell: controls only. The behaviour comes with the target file dialog work.
Dialog1::Dialog1() {
    setObjectName(QStringLiteral("Dialog1"));
    setWindowTitle(QStringLiteral("  Folder dialog"));
    Label1 = new QLabel(this);
    Drive1 = new DriveListBox(this);
    Dir1 = new DirListBox(this);
    File1 = new FileListBox(this);
    Text1 = new QLineEdit(this);
    Image1 = new ImageButton(QStringLiteral("OK"), this);
    Image2 = new ImageButton(QStringLiteral("Cancel"), this);
}

void Dialog1::Form_Load() {}
void Dialog1::Drive1_Change() {}
void Dialog1::Dir1_Change() {}
void Dialog1::File1_Click() {}
void Dialog1::Image1_Click() {}
// Hiding rather than closing keeps the same instance for the next opening.
void Dialog1::Image2_Click() { hide(); }
void Dialog1::titleBarClose() { hide(); }
