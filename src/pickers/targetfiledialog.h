#pragma once

#include <QLabel>
#include <QLineEdit>
#include <vector>

#include "controls/imagebutton.h"
#include "pickers/filelists.h"
#include "windows/kavowindow.h"

// "  Folder dialog": the target file picker shared by NewGalleryWindow and UpdateGalleryWindow. Its
// OK writes the joined path into the target box of both (each window adds
// its box, so this dialog knows neither). It only ever hides.
class TargetFileDialog : public KavoWindow {
    Q_OBJECT
public:
    TargetFileDialog();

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

    // What a Folder button does: the target's missing folders are made and the
    // dialog opens on its folder and file name; an empty target opens
    // emptyFolder (its nearest existing parent when missing, nothing made). A
    // target it cannot open (no folder part, no drive root, a folder that
    // cannot be made) gives "default.htm" in C:\KAVODownloads and says so.
    // Shows the dialog and returns at once.
    static void OpenFor(const QString& target, const QString& emptyFolder);

    // A window's target box, reached through the registry (which loads the
    // window hidden when it is not loaded). Added once per window at start-up.
    using TargetBox = QLineEdit* (*)();
    static bool addTargetBox(TargetBox box);

protected:
    void titleBarClose() override;

private:
    static std::vector<TargetBox>& targetBoxes();
};
