#pragma once

#include <QComboBox>
#include <QListWidget>

// The three linked lists of the target file dialog. Paths are in the program's
// drive form ("C:\KAVODownloads"); the file system layer maps them to the host.

// Drives: "C:", "Z:" and those configured. Drive() is the selected designation.
class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);
    QString Drive() const;
    // Takes "X:", "x:" or "X:\..."; emits Change() when it changes. Throws
    // platform::FsError for a drive that is not in the list.
    void setDrive(const QString& drive);
    void refresh();  // the drives again, keeping the selection where it can

signals:
    void Change();  // also when the user picks a drive
};

// Folders, drawn as a tree: the drive root, each folder down to Path(), then
// the folders inside it. A double click (or Enter) on a row moves there.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }  // "C:\" for a root, "C:\a\b" below it
    // A drive alone ("C:") means its root. A folder that does not exist shows
    // its nearest existing parent. Throws platform::FsError when not even the
    // drive's root can be read; the list keeps its previous folder then.
    // Emits Change() each time, so the files are listed afresh.
    void setPath(const QString& path);

signals:
    void Change();

private:
    void fill();
    QString path_;
};

// Files of a folder: every name, no pattern.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    void setPath(const QString& path);
    QString FileName() const;  // selected name, without folder; "" when none

signals:
    void Click();  // a file became selected, by mouse or keyboard

private:
    QString path_;
};
