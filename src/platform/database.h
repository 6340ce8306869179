#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// The schedule's database engine: an SQLite 3 file reached through its C API.
// Every failure throws DbError. Text values typed by the user are always bound
// as parameters ("?" in the statement), never spliced into SQL.
namespace platform {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Another connection holds a lock for longer than the busy timeout: the file
// is sound, it is only in use.
class DbBusy : public DbError {
public:
    using DbError::DbError;
};

enum class FieldType { Text, Integer };  // Integer is 16-bit signed

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // characters, for Text
};

// A snapshot: every row is read when it opens and the statement is finalized at
// once, so a recordset kept open never holds a lock.
class Recordset {
public:
    Recordset() = default;
    bool atEnd() const { return position_ >= rows_.size(); }
    void MoveNext();                            // throws DbError past the end
    QVariant field(const QString& name) const;  // case-insensitive; throws DbError
    QString text(const QString& name) const;    // the value as text ("" for NULL)
    qsizetype rowCount() const { return rows_.size(); }
    const QStringList& columns() const { return columns_; }

private:
    friend class Database;
    QStringList columns_;
    QList<QVariantList> rows_;
    qsizetype position_ = 0;
};

// The row a statement stands on while Database::ForEachRow hands it over:
// values are read by column number, only those asked for.
class RowReader {
public:
    QString text(int column) const;  // as Recordset::text reads it ("" for NULL)

private:
    friend class Database;
    explicit RowReader(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // path is a program path (see FileSystem::hostPath), resolved at each call.
    // Create fails when anything has that name and never touches it; Open fails
    // when the file is missing or is not a database (an empty file is an empty
    // database: it is what a create cut short leaves behind).
    // A statement waits up to busyTimeoutMs for a lock another connection holds.
    static constexpr int defaultBusyTimeoutMs = 5000;
    static std::unique_ptr<Database> CreateDatabase(const QString& path);
    static std::unique_ptr<Database> OpenDatabase(const QString& path,
                                                  int busyTimeoutMs = defaultBusyTimeoutMs);

    // Text sizes and the 16-bit range are CHECK constraints.
    void CreateTable(const QString& table, const QList<FieldDef>& fields);
    bool hasTable(const QString& table);

    int Execute(const QString& sql, const QVariantList& params = {});  // rows changed
    Recordset OpenRecordset(const QString& sql, const QVariantList& params = {});
    // Every row of a query handed over one at a time and not kept: for reading
    // a large table without holding it. The statement is finalized before this
    // returns or throws, so nothing is locked afterwards.
    void ForEachRow(const QString& sql, const QVariantList& params,
                    const std::function<void(const RowReader&)>& take);

private:
    Database(sqlite3* handle, int busyTimeoutMs);
    sqlite3* db_ = nullptr;
};

}  // namespace platform
