#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <functional>
#include <array>
#include <memory>
#include <optional>

#include "platform/database.h"
#include "platform/settings.h"

// The schedule database: one file (its name kept in the settings) holding the
// table URL_COPY, one row per scheduled download.
namespace schedule {

using platform::kSettingsApp;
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

// Section "Options": "CatchUp" ("1": a round also fetches the rows of the hours
// missed since the last one) and "LastRound" (where earlier versions kept the
// hour of the last round for every folder at once; see lastround.h).
inline const QString kOptionsSection = QStringLiteral("Options");
inline const QString kCatchUpKey = QStringLiteral("CatchUp");
inline const QString kLastRoundKey = QStringLiteral("LastRound");

// Whether a setting of the program is on: its value reads as the number 1.
bool settingIsOn(const QString& section, const QString& key);

// ORIGEN, DESTINO (Text 255), LUNES ... DOMINGO, SOBREESCRIBIR (Integer),
// HORA (Text 100), in this order.
QList<platform::FieldDef> urlCopyFields();

// The stored file name, trimmed ("" when absent).
QString storedName();

// True when the stored name is empty or no file of that name exists.
bool needsCreation();

// Opens the database by the stored name. Throws platform::DbError
// (platform::DbBusy when another program holds it longer than busyTimeoutMs).
std::unique_ptr<platform::Database> open(
    int busyTimeoutMs = platform::Database::defaultBusyTimeoutMs);

// Creates "<baseName>.mdb" with its table and stores "Bdatos.mdb" as the name.
// When the file already exists it is never overwritten: a database holding
// URL_COPY is adopted as it is, one without it gets the table, and anything
// else fails with the file left untouched. The setting is written only after
// the table exists. Throws platform::DbError or platform::FsError.
std::unique_ptr<platform::Database> create(const QString& baseName);

// One scheduled download, as stored.
struct Row {
    QString origen;             // the address
    QString destino;            // the target file
    std::array<int, 7> days{};  // LUNES ... DOMINGO, Monday first: 1 on that day
    int sobreescribir = 0;      // 1: an existing target is kept, a dated copy is written
    QString hora;               // the hour codes, "08" "13" ... run together

    bool operator==(const Row&) const = default;
};

// A stored target as it is used: the text without its trailing blanks. Only
// blanks (" ") at the end go; leading blanks, tabs and inner blanks stay.
QString withoutTrailingBlanks(const QString& text);

// The statements on URL_COPY; every text is bound, never spliced into SQL.
// Each throws platform::DbError when the database refuses it.
void insert(platform::Database& db, const Row& row);
// Rows whose address is the given text exactly: changed to row (its address
// stays) or removed. Both return how many rows that was.
int update(platform::Database& db, const QString& address, const Row& row);
int remove(platform::Database& db, const QString& address);
QList<Row> all(platform::Database& db);
// The first row stored under an address, none when there is none.
std::optional<Row> find(platform::Database& db, const QString& address);
// What a round keeps of a row it will fetch, its fields as text.
struct RoundRow {
    QString origen;
    QString destino;
    QString sobreescribir;
    QString hora;
    bool operator==(const RoundRow&) const = default;
};
inline size_t qHash(const RoundRow& row, size_t seed = 0) {
    return qHashMulti(seed, row.origen, row.destino, row.sobreescribir, row.hora);
}
// The rows of a weekday (1 Sunday ... 7 Saturday), in stored order, one at a
// time and none kept: wanted sees the hours of each, and only the rows it
// wants are read whole and handed to take.
void forEachOnDay(platform::Database& db, int weekday,
                  const std::function<bool(const QString& hora)>& wanted,
                  const std::function<void(RoundRow&& row)>& take);
Row rowAt(const platform::Recordset& rows);  // the row a recordset stands on

}  // namespace schedule
