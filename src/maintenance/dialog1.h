#pragma once

#include <QLabel>
#include <QLineEdit>

#include "app/kavowindow.h"
#include "controls/imagebutton.h"
#include "maintenance/filelists.h"

// "  Folder dialog": the target file picker shared by Form2 and Form3. Its
// OK writes the joined path into the target box of both. It only ever hides.
class Dialog1 : public KavoWindow {
    Q_OBJECT
public:
    Dialog1();

    QLabel* Label1 = nullptr;
    DriveListBox* Drive1 = nullptr;
    DirListBox* Dir1 = nullptr;
    FileListBox* File1 = nullptr;
    QLineEdit* Text1 = nullptr;     // file name
    ImageButton* Image1 = nullptr;  // OK
    ImageButton* Image2 = nullptr;  // Cancel

    void Form_Load() override;
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Image1_Click();
    void Image2_Click();

protected:
    void titleBarClose() override;
};
