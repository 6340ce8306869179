#include "platform/database.h"

#include <sqlite3.h>

// Placeholder until the engine lands.
namespace platform {
void Recordset::MoveNext() { ++position_; }
QVariant Recordset::field(const QString&) const { throw DbError("not built"); }
QString Recordset::text(const QString&) const { throw DbError("not built"); }
Database::Database(sqlite3* handle) : db_(handle) {}
Database::~Database() { sqlite3_close(db_); }
std::unique_ptr<Database> Database::CreateDatabase(const QString&) { throw DbError("not built"); }
std::unique_ptr<Database> Database::OpenDatabase(const QString&) { throw DbError("not built"); }
void Database::CreateTable(const QString&, const QList<FieldDef>&) { throw DbError("not built"); }
bool Database::hasTable(const QString&) { return false; }
int Database::Execute(const QString&, const QVariantList&) { throw DbError("not built"); }
Recordset Database::OpenRecordset(const QString&, const QVariantList&) { throw DbError("not built"); }
}  // namespace platform
