/*
 * Wraps an SQLite connection. Database owns the handle, and every query goes through prepare,
 * which accepts exactly one statement and binds each QVariant by its type. OpenRecordset copies
 * all rows into a Recordset, which is then walked with MoveNext and read by column name.
 * ForEachRow instead hands a RowReader over the live statement to a callback for each row.
 * Failures become DbError, or DbBusy when the database is busy or locked; creating refuses any
 * existing file, and opening refuses files without the SQLite header.
 */
#include "platform/database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "platform/filesystem.h"

namespace platform {

namespace {

struct StatementCloser {
    // Finalizing a null statement does nothing, so an empty holder is harmless.
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

[[noreturn]] void fail(sqlite3* db, const QString& what) {
    const std::string message =
        (what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db))).toStdString();
    // Extended codes are cut to their primary code: SQLITE_BUSY_SNAPSHOT (517) masks to
    // SQLITE_BUSY (5), so it too is thrown as DbBusy.
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) throw DbBusy(message);
    throw DbError(message);
}

QString hostFile(const QString& path) {
    try {
        return FileSystem::hostPath(path);
    } catch (const FsError& e) {
        // Path errors reach callers as the same DbError as every other failure here.
        throw DbError(e.what());
    }
}

QString quoted(const QString& identifier) {
    QString escaped = identifier;
    // Example: a"b becomes "a""b", so any name is usable as an identifier.
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// One statement only: a second one hidden in the text would run unseen.
Statement prepare(sqlite3* db, const QString& sql, const QVariantList& params) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK)
        fail(db, sql);
    Statement stmt(raw);
    // Text holding only whitespace or comments compiles to no statement.
    if (!stmt) throw DbError(("empty statement: " + sql).toStdString());

    sqlite3_stmt* extra = nullptr;
    const int rest = int(text.constData() + text.size() - tail);
    // Only whitespace or comments may follow the first statement: "SELECT 1;" passes, while
    // "SELECT 1; SELECT 2" throws.
    if (sqlite3_prepare_v2(db, tail, rest, &extra, nullptr) != SQLITE_OK || extra) {
        sqlite3_finalize(extra);
        throw DbError(("more than one statement: " + sql).toStdString());
    }

    // Every placeholder must get a value, and no extra values are allowed.
    if (sqlite3_bind_parameter_count(raw) != params.size())
        throw DbError(QStringLiteral("%1 parameters given, %2 expected: %3")
                          .arg(params.size())
                          .arg(sqlite3_bind_parameter_count(raw))
                          .arg(sql)
                          .toStdString());
    for (int i = 0; i < int(params.size()); ++i) {
        const QVariant& value = params[i];
        int rc = SQLITE_OK;
        // A null QVariant binds NULL whatever its type. Bools and whole numbers bind as 64-bit
        // integers, floats as doubles, and anything else as its string form, at 1-based positions.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
            case QMetaType::UnknownType:
                rc = sqlite3_bind_null(raw, i + 1);
                break;
            case QMetaType::Bool:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                rc = sqlite3_bind_double(raw, i + 1, value.toDouble());
                break;
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 dies at the end of this
                // block.
                rc = sqlite3_bind_text(raw, i + 1, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) fail(db, sql);
    }
    return stmt;
}

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
        }
        case SQLITE_NULL:
            return QVariant();
        default: {
            // Reached for SQLITE_TEXT. The byte count is read after the text, so it matches that
            // form.
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(stmt, column)));
        }
    }
}

QString textOf(const QVariant& value) {
    if (value.isNull()) return QString();
    // Doubles keep 15 significant digits, so 0.1 reads as "0.1" rather than a long binary
    // expansion.
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

}  // namespace

QString RowReader::text(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_TEXT) {  // the common case, without a QVariant
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }
    return textOf(columnValue(stmt_, column));
}

void Recordset::MoveNext() {
    if (atEnd()) throw DbError("MoveNext past the last row");
    ++position_;
}

QVariant Recordset::field(const QString& name) const {
    qsizetype column = 0;
    // Names match without regard to case, and the first matching column wins.
    while (column < columns_.size() && columns_[column].compare(name, Qt::CaseInsensitive) != 0)
        ++column;
    // A wrong name is reported before a missing row, even on an empty result.
    if (column == columns_.size()) throw DbError(("no field " + name).toStdString());
    if (atEnd()) throw DbError(("no current row for field " + name).toStdString());
    return rows_[position_][column];
}

QString Recordset::text(const QString& name) const { return textOf(field(name)); }

Database::Database(sqlite3* handle, int busyTimeoutMs) : db_(handle) {
    // A locked database is retried for up to this many milliseconds before a step fails as busy.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Database::~Database() { sqlite3_close(db_); }

namespace {

sqlite3* openHandle(const QString& file, int flags) {
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite may hand back a handle even when opening fails. Closing it, or a null one, frees
        // it.
        sqlite3_close(handle);
        throw DbError((file + QStringLiteral(": ") + message).toStdString());
    }
    return handle;
}

}  // namespace

std::unique_ptr<Database> Database::CreateDatabase(const QString& path) {
    const QString file = hostFile(path);
    // SQLite offers no exclusive create: make the empty file ourselves, failing
    // when anything already has that name, so nothing existing is ever touched.
    {
        QFile fresh(file);
        if (!fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw DbError(
                (file + QStringLiteral(": cannot create: ") + fresh.errorString()).toStdString());
    }
    sqlite3* handle = nullptr;
    try {
        // Opened without the create flag, so only the file just made can be used.
        handle = openHandle(file, SQLITE_OPEN_READWRITE);
    } catch (const DbError&) {
        QFile::remove(file);  // ours, and still empty
        throw;
    }
    return std::unique_ptr<Database>(new Database(handle, defaultBusyTimeoutMs));
}

std::unique_ptr<Database> Database::OpenDatabase(const QString& path, int busyTimeoutMs) {
    const QString file = hostFile(path);
    // A folder or a missing path fails before any probing.
    if (!QFileInfo(file).isFile())
        throw DbError((file + QStringLiteral(": no such file")).toStdString());
    // SQLite takes some tiny files for empty databases and would then write into
    // them; only an empty file or one with the SQLite header is a database here.
    {
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly))
            throw DbError((file + QStringLiteral(": ") + probe.errorString()).toStdString());
        // An empty read, from a zero-length file, is let through as a new database.
        const QByteArray header = probe.read(16);
        if (!header.isEmpty() && header != QByteArray("SQLite format 3", 16))
            throw DbError((file + QStringLiteral(": file is not a database")).toStdString());
    }
    std::unique_ptr<Database> db(
        new Database(openHandle(file, SQLITE_OPEN_READWRITE), busyTimeoutMs));
    // SQLite reads the header lazily: look at the schema now so a file that is
    // not a database fails here, before anyone relies on it. Reading never
    // changes the file.
    db->OpenRecordset(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    return db;
}

void Database::CreateTable(const QString& table, const QList<FieldDef>& fields) {
    QStringList columns;
    for (const FieldDef& field : fields) {
        const QString name = quoted(field.name);
        // Example: a Text field "name" of size 50 gives "name" TEXT CHECK(length("name") <= 50).
        // Integer fields are held to the 16-bit range.
        if (field.type == FieldType::Text)
            columns << QStringLiteral("%1 TEXT CHECK(length(%1) <= %2)").arg(name).arg(field.size);
        else
            columns << QStringLiteral("%1 INTEGER CHECK(%1 BETWEEN -32768 AND 32767)").arg(name);
    }
    Execute(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quoted(table), columns.join(QStringLiteral(", "))));
}

bool Database::hasTable(const QString& table) {
    // The name is matched without regard to case, as SQLite treats table names.
    const Recordset rs = OpenRecordset(
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {table});
    return !rs.atEnd();
}

int Database::Execute(const QString& sql, const QVariantList& params) {
    Statement stmt = prepare(db_, sql, params);
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc;
    // Rows a statement yields are stepped through and dropped, so it runs to completion.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(db_, sql);
    // Returns how much the connection's change total rose while this statement ran; a CREATE TABLE
    // gives 0.
    return int(sqlite3_total_changes64(db_) - before);
}

Recordset Database::OpenRecordset(const QString& sql, const QVariantList& params) {
    Statement stmt = prepare(db_, sql, params);
    Recordset rs;
    const int count = sqlite3_column_count(stmt.get());
    // Column names are read before stepping, so they are there even when no row comes back.
    for (int c = 0; c < count; ++c)
        rs.columns_ << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c) row << columnValue(stmt.get(), c);
        rs.rows_ << row;
    }
    // On failure, the rows read so far are dropped with the thrown error.
    if (rc != SQLITE_DONE) fail(db_, sql);
    return rs;
}

void Database::ForEachRow(const QString& sql, const QVariantList& params,
                          const std::function<void(const RowReader&)>& take) {
    Statement stmt = prepare(db_, sql, params);
    // The reader points at the live statement, so each row is valid only inside its call to take.
    // An exception from take finalizes the statement on its way out.
    const RowReader row(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) take(row);
    if (rc != SQLITE_DONE) fail(db_, sql);
}

}  // namespace platform
