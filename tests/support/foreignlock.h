#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

// Another program (a backup, the sqlite3 shell) holding a write lock on a
// database file until released or destroyed.
class ForeignLock {
public:
    explicit ForeignLock(const QString& file) {
        sqlite3_open(QFile::encodeName(file).constData(), &db_);
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool locked() const { return locked_; }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};
