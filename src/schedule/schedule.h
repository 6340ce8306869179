#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "platform/database.h"

// The schedule database: one file (its name kept in the settings) holding the
// table URL_COPY, one row per scheduled download.
namespace schedule {

inline const QString kSettingsApp = QStringLiteral("VU 6 Zuzizezu Daru");
inline const QString kBindingsSection = QStringLiteral("Dynamic bindings");
inline const QString kNameKey = QStringLiteral("base64");
inline const QString kDefaultFileName = QStringLiteral("Bdatos.mdb");
inline const QString kTableName = QStringLiteral("URL_COPY");

// The program's other settings: section "debug info", keys "log" (the event
// log, "1" on), "minimizado" (the small bar, "1" on) and "Constraint" (the
// start notice, "0" once declined).
inline const QString kDebugSection = QStringLiteral("debug info");
inline const QString kLogKey = QStringLiteral("log");
inline const QString kSmallBarKey = QStringLiteral("minimizado");
inline const QString kNoticeKey = QStringLiteral("Constraint");

// ORIGEN, DESTINO (Text 255), LUNES ... DOMINGO, SOBREESCRIBIR (Integer),
// HORA (Text 100), in this order.
QList<platform::FieldDef> urlCopyFields();

// The stored file name, trimmed ("" when absent).
QString storedName();

// True when the stored name is empty or no file of that name exists.
bool needsCreation();

// Opens the database by the stored name. Throws platform::DbError.
std::unique_ptr<platform::Database> open();

// Creates "<baseName>.mdb" with its table and stores "Bdatos.mdb" as the name.
// When the file already exists it is never overwritten: a database holding
// URL_COPY is adopted as it is, one without it gets the table, and anything
// else fails with the file left untouched. The setting is written only after
// the table exists. Throws platform::DbError or platform::FsError.
std::unique_ptr<platform::Database> create(const QString& baseName);

}  // namespace schedule
