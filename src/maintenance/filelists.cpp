/*
 * Gives the three list controls their constructors and the path each one keeps.
 * DirListBox::setPath stores the folder and emits Change so linked controls can follow.
 * FileListBox::setPath only stores it.
 */
#include "maintenance/filelists.h"

// Shell: the lists come with the target file dialog work.
DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {}
// The selected drive is just the combo box's current text.
QString DriveListBox::Drive() const { return currentText(); }
void DriveListBox::setDrive(const QString&) {}
void DriveListBox::refresh() {}

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {}
// Change is emitted on every call, even when the path is the same as before.
void DirListBox::setPath(const QString& path) { path_ = path; emit Change(); }

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}
void FileListBox::setPath(const QString& path) { path_ = path; }
QString FileListBox::FileName() const { return QString(); }
