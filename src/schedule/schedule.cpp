#include "schedule/schedule.h"

// Placeholder until the schedule store lands.
namespace schedule {
QList<platform::FieldDef> urlCopyFields() { return {}; }
QString storedName() { return {}; }
bool needsCreation() { return true; }
std::unique_ptr<platform::Database> open() { throw platform::DbError("not built"); }
std::unique_ptr<platform::Database> create(const QString&) { throw platform::DbError("not built"); }
}  // namespace schedule
