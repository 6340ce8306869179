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
    void setDrive(const QString& drive);  // emits Change() when it changes
    void refresh();

signals:
    void Change();
};

// Folders: Path() is the folder whose contents are shown.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    // Throws platform::FsError when the folder cannot be read; the list keeps
    // its previous folder then.
    void setPath(const QString& path);

signals:
    void Change();

private:
    QString path_;
};

// Files of a folder: every name, no pattern.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    void setPath(const QString& path);
    QString FileName() const;  // selected name, without folder

private:
    QString path_;
};
