/*
 * Builds the shared target file picker and wires its lists in a chain: a drive change moves the
 * folder list, a folder change refills the file list, and a file click fills the name box. OpenFor
 * is the entry point: it makes the target's folders, points the lists at them and shows the
 * dialog, falling back to a default file on any failure. OK joins folder and name, writes the
 * result into every registered target box, then hides.
 */
#include "pickers/targetfiledialog.h"

#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>

#include "pickers/rules/targetpath.h"
#include "notices/messagewindow.h"
#include "pickers/folders.h"
#include "platform/filesystem.h"
#include "windows/registry.h"

namespace {

const QString kInstruction =
    QStringLiteral("Select a file from the box or enter a new one, to be the download target");
const QString kNoName = QStringLiteral("You have to give me a target file");
const QString kNoDrive = QStringLiteral("Network path not found");
const QString kBadName = QStringLiteral("The file name has non valid chars. Please rename it");
const QString kFallback = QStringLiteral(
    "The file name or the path name has non valid chars. A default path and file has been "
    "asigned. You can choose a new file name.\r\n"
    "Check there is not already a file named just the same.");
const QString kFallbackFolder = QStringLiteral("C:\\KAVODownloads");
const QString kFallbackFile = QStringLiteral("default.htm");

// These two messages set the text before showing the window.
void labelThenShow(const QString& text) {
    MessageWindow* message = win<MessageWindow>();
    message->Label1->setText(text);
    message->setVisible(true);
}

}  // namespace

TargetFileDialog::TargetFileDialog() : KavoWindow(nullptr, Qt::Dialog) {
    setObjectName(QStringLiteral("TargetFileDialog"));
    setWindowTitle(QStringLiteral("  Folder dialog"));
    Label1 = new QLabel(kInstruction, this);
    Label1->setWordWrap(true);
    Drive1 = new DriveListBox(this);
    Dir1 = new DirListBox(this);
    File1 = new FileListBox(this);
    Text1 = new QLineEdit(this);
    Image1 = new ImageButton(QStringLiteral("OK"), this);
    Image2 = new ImageButton(QStringLiteral("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Dir1, 1, 0);
    grid->addWidget(File1, 1, 1);
    grid->addWidget(Drive1, 2, 0);
    grid->addWidget(Text1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Image1);
    buttons->addWidget(Image2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Capped at the screen's available size less 40 pixels of height, then raised to the layout's
    // minimum: on a screen 400 pixels high, 560 by 380 becomes 560 by 360.
    QSize size(560, 380);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size.expandedTo(minimumSizeHint()));

    connect(Drive1, &DriveListBox::Change, this, &TargetFileDialog::Drive1_Change);
    connect(Dir1, &DirListBox::Change, this, &TargetFileDialog::Dir1_Change);
    connect(File1, &FileListBox::Click, this, &TargetFileDialog::File1_Click);
    connect(Image1, &ImageButton::clicked, this, &TargetFileDialog::Image1_Click);
    connect(Image2, &ImageButton::clicked, this, &TargetFileDialog::Image2_Click);
}

void TargetFileDialog::Form_Load() {
    // The drive of the working folder, and its root.
    Drive1->refresh();
    const QString here = platform::FileSystem::programPath(QDir::currentPath());
    // Blocked so that setDrive does not run Drive1_Change; the folder is set directly, and its
    // Change still refills the file list.
    const QSignalBlocker quiet(Drive1);
    try {
        Drive1->setDrive(here.left(2));
        Dir1->setPath(Drive1->Drive().left(2) + QStringLiteral("\\"));
    } catch (const platform::FsError&) {
        // An unreadable root leaves the lists empty; another drive can be chosen.
    }
}

void TargetFileDialog::Drive1_Change() {
    const QString drive = Drive1->Drive().left(2);
    // The folder list already on that drive stays where the opener put it.
    if (Dir1->Path().left(2).compare(drive, Qt::CaseInsensitive) == 0) return;
    try {
        Dir1->setPath(drive);
    } catch (const platform::FsError&) {
        labelThenShow(kNoDrive);
    }
}

void TargetFileDialog::Dir1_Change() { File1->setPath(Dir1->Path()); }

void TargetFileDialog::File1_Click() { Text1->setText(File1->FileName()); }

void TargetFileDialog::Image1_Click() {
    if (Text1->text().isEmpty()) {
        labelThenShow(kNoName);
        return;
    }
    try {
        QString path = File1->Path() + QLatin1Char('\\') + Text1->text();
        // A drive root's path already ends in a backslash.
        if (path.mid(2, 2) == QStringLiteral("\\\\")) path = path.left(2) + path.mid(3);
        // Each registered function returns its window's box, and every box gets the same path.
        for (TargetBox box : targetBoxes()) box()->setText(path);
        // Hides only when every box was written; an exception leaves the dialog open with the
        // bad-name message.
        hide();
    } catch (const std::exception&) {
        ShowMessage(kBadName);
    }
}

void TargetFileDialog::Image2_Click() { hide(); }

void TargetFileDialog::titleBarClose() { hide(); }

std::vector<TargetFileDialog::TargetBox>& TargetFileDialog::targetBoxes() {
    // A function-local static exists from first use, whatever order the start-up registrations run
    // in.
    static std::vector<TargetBox> boxes;
    return boxes;
}

bool TargetFileDialog::addTargetBox(TargetBox box) {
    targetBoxes().push_back(box);
    // Always true; the value carries no outcome.
    return true;
}

void TargetFileDialog::OpenFor(const QString& target, const QString& emptyFolder) {
    TargetFileDialog* picker = win<TargetFileDialog>();
    try {
        if (target.isEmpty()) {
            picker->Text1->clear();
            // Folder first, for the reason given in Drive1_Change.
            picker->Dir1->setPath(emptyFolder);
            picker->Drive1->setDrive(emptyFolder.left(2));
        } else {
            // "C:\KAVODownloads\host\page.htm" splits into the folder "C:\KAVODownloads\host\" and
            // "page.htm"; a text with no backslash has no folder part.
            const auto parts = targetpath::split(target);
            if (!parts)
                throw platform::FsError(
                    (target + QStringLiteral(": no folder part")).toStdString());
            // Made before setPath, which would otherwise show the nearest existing parent instead.
            folders::create(parts->folder);  // refuses a folder part without a drive root
            picker->Text1->setText(parts->file);
            picker->Dir1->setPath(parts->folder);
            picker->Drive1->setDrive(parts->folder.left(2));
        }
        picker->show();
        picker->raise();
    } catch (const std::exception&) {
        picker->Text1->setText(kFallbackFile);
        // The fallback folder may itself be unreadable, so its failure is caught on its own and
        // the dialog still opens.
        try {
            picker->Dir1->setPath(kFallbackFolder);
            picker->Drive1->setDrive(QStringLiteral("C:"));
        } catch (const std::exception&) {
            // The lists stay where they were; the user can still choose.
        }
        picker->show();
        picker->raise();
        // Shown after the dialog, so the message appears with the picker already open.
        ShowMessage(kFallback);
    }
}
