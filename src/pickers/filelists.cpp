/*
 * Three linked pickers for the target file dialog, all working in drive-form paths: a drive combo,
 * a folder list drawn as an indented tree, and a file list. Helpers normalise those paths, step to
 * a parent or a child, and list a folder's host entries, keeping only names writable in drive
 * form. Each box rebuilds itself with its signals blocked and then emits its own Change or Click,
 * so the dialog can chain drive to folder to files.
 */
#include "pickers/filelists.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStyle>

#include "pickers/rules/targetpath.h"
#include "platform/filesystem.h"

using platform::FileSystem;
using platform::FsError;

namespace {

const QChar kBackslash = QLatin1Char('\\');

bool isDriveLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// A host name the program can write in drive form: nothing Windows refuses and
// no backslash, which would read as a separator.
bool nameInDriveForm(const QString& name) {
    for (QChar c : name) {
        // Code points below 0x20 are control characters; a name such as "a?b" or "x\y" is left out
        // of the list.
        if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*\\").contains(c)) return false;
    }
    return true;
}

QStringList listable(const QString& programFolder, QDir::Filters filters) {
    QString host;
    try {
        // An unmappable folder lists nothing instead of throwing, so fill() and
        // FileListBox::setPath do not fail on it.
        host = FileSystem::hostPath(programFolder);
    } catch (const FsError&) {
        return {};
    }
    QStringList names;
    for (const QString& name :
         QDir(host).entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (nameInDriveForm(name)) names << name;
    return names;
}

// "x:\a\.\b\..\c\" gives "X:\a\c"; a drive alone gives its root; anything else
// is taken from the working folder. Throws FsError for what cannot be mapped.
QString normalized(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('/'), kBackslash);
    if (p.size() == 2 && isDriveLetter(p[0]) && p[1] == QLatin1Char(':')) p += kBackslash;
    // A relative text such as "a\b" goes to the host and back through the file system layer, and
    // an FsError from either call reaches the caller.
    if (!targetpath::hasDriveRoot(p)) p = FileSystem::programPath(FileSystem::hostPath(path));
    QStringList parts;
    // mid(3) skips the "X:\" prefix. A ".." at the root has nothing to remove and is ignored, so
    // "C:\..\x" gives "C:\x".
    for (const QString& part : p.mid(3).split(kBackslash, Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts << part;
    }
    return p.left(1).toUpper() + QStringLiteral(":\\") + parts.join(kBackslash);
}

QString parentOf(const QString& folder) {
    const qsizetype last = folder.lastIndexOf(kBackslash);
    // Stops at the root: "C:\a\b" gives "C:\a", while "C:\a" (last backslash at 2) and "C:\" both
    // give "C:\".
    return last <= 2 ? folder.left(3) : folder.left(last);
}

QString childOf(const QString& folder, const QString& name) {
    return folder.endsWith(kBackslash) ? folder + name : folder + kBackslash + name;
}

}  // namespace

// ---- drives

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    refresh();
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

QString DriveListBox::Drive() const { return currentData().toString(); }

void DriveListBox::setDrive(const QString& drive) {
    if (drive.size() < 2 || !isDriveLetter(drive[0]) || drive[1] != QLatin1Char(':'))
        throw FsError((drive + QStringLiteral(": not a drive")).toStdString());
    // Only the first two characters count, so "x:\foo" selects "X:".
    const QString designation = drive.left(1).toUpper() + QLatin1Char(':');
    int index = findData(designation);
    if (index < 0) {
        refresh();  // a drive configured since the list was made
        index = findData(designation);
    }
    if (index < 0) throw FsError((drive + QStringLiteral(": no such drive")).toStdString());
    setCurrentIndex(index);
}

void DriveListBox::refresh() {
    const QSignalBlocker quiet(this);
    // Read before clear() empties the data. A drive that has gone gives findData -1, and max then
    // picks the first row.
    const QString current = Drive();
    clear();
    for (const QString& drive : FileSystem::drives()) {
        // The host folder beside the letter tells the user where the drive lies.
        addItem(QStringLiteral("%1   [%2]").arg(drive, FileSystem::driveFolder(drive)), drive);
    }
    setCurrentIndex(std::max(0, findData(current)));
}

// ---- folders

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Each row carries its full drive-form folder in UserRole, set by fill(), so activating a row
    // needs no path rebuilt from the text.
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        try {
            setPath(item->data(Qt::UserRole).toString());
        } catch (const FsError&) {
            // An unreadable folder: stay where we are.
        }
    });
}

void DirListBox::setPath(const QString& path) {
    QString folder = normalized(path);
    // Walks up to the nearest existing folder: "C:\a\gone\deeper" becomes "C:\a\gone", then
    // "C:\a". A missing root of three characters ends the walk with an error.
    while (!FileSystem::FolderExists(folder)) {
        if (folder.size() <= 3)
            throw FsError((path + QStringLiteral(": the drive cannot be read")).toStdString());
        folder = parentOf(folder);
    }
    // A folder that can be read lists at least "." and "..".
    const QDir host(FileSystem::hostPath(folder));
    if (host.entryList(QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty())
        throw FsError((path + QStringLiteral(": the folder cannot be read")).toStdString());
    // path_ changes only after both checks pass, so a throw leaves the list on its previous
    // folder.
    path_ = folder;
    fill();
    emit Change();
}

void DirListBox::fill() {
    const QSignalBlocker quiet(this);
    clear();
    const QString indent = QStringLiteral("   ");
    auto add = [this](const QString& text, const QString& target, QStyle::StandardPixmap icon) {
        auto* item = new QListWidgetItem(style()->standardIcon(icon), text, this);
        item->setData(Qt::UserRole, target);
        return item;
    };
    // The root, the folders down to the current one, then the ones inside it.
    QString walked = path_.left(3);
    QListWidgetItem* current = add(walked, walked, QStyle::SP_DriveHDIcon);
    // For "C:\a\b" the rows are "C:\" unindented, "a" indented once and "b" twice; depth ends at
    // 3, so the subfolders of b sit one step deeper.
    int depth = 1;
    for (const QString& part : path_.mid(3).split(kBackslash, Qt::SkipEmptyParts)) {
        walked = childOf(walked, part);
        current = add(indent.repeated(depth++) + part, walked, QStyle::SP_DirOpenIcon);
    }
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    for (const QString& name : listable(path_, QDir::Dirs))
        add(indent.repeated(depth) + name, childOf(path_, name), QStyle::SP_DirClosedIcon);
    setCurrentItem(current);
}

// ---- files

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection emptied by clear() or clearSelection names no file and emits nothing.
        if (!FileName().isEmpty()) emit Click();
    });
}

void FileListBox::setPath(const QString& path) {
    // Blocked so that clear() raises no selection change. path_ is kept even when the folder lists
    // nothing.
    const QSignalBlocker quiet(this);
    path_ = path;
    clear();
    addItems(listable(path, QDir::Files));
}

QString FileListBox::FileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}
