#include "schedule/schedule.h"

#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/hours.h"

namespace schedule {

using platform::Database;
using platform::FieldDef;
using platform::FieldType;

namespace {

const QString kDayColumns[7] = {QStringLiteral("LUNES"),     QStringLiteral("MARTES"),
                                QStringLiteral("MIERCOLES"), QStringLiteral("JUEVES"),
                                QStringLiteral("VIERNES"),   QStringLiteral("SABADO"),
                                QStringLiteral("DOMINGO")};

QVariantList valuesAfterAddress(const Row& row) {
    QVariantList values{row.destino};
    for (int day : row.days) values << day;
    values << row.sobreescribir << row.hora;
    return values;
}

QList<Row> rowsOf(platform::Recordset rows) {
    QList<Row> out;
    for (; !rows.atEnd(); rows.MoveNext()) out.append(rowAt(rows));
    return out;
}

}  // namespace

QList<FieldDef> urlCopyFields() {
    QList<FieldDef> fields{{QStringLiteral("ORIGEN"), FieldType::Text, 255},
                           {QStringLiteral("DESTINO"), FieldType::Text, 255}};
    for (const QString& day : kDayColumns) fields.append({day, FieldType::Integer, 0});
    fields.append({QStringLiteral("SOBREESCRIBIR"), FieldType::Integer, 0});
    fields.append({QStringLiteral("HORA"), FieldType::Text, 100});
    return fields;
}

bool settingIsOn(const QString& section, const QString& key) {
    return schedule::readsAsNumber(platform::GetSetting(kSettingsApp, section, key), 1);
}

QString storedName() {
    return platform::GetSetting(kSettingsApp, kBindingsSection, kNameKey).trimmed();
}

bool needsCreation() {
    const QString name = storedName();
    return name.isEmpty() || !platform::FileSystem::FileExists(name);
}

std::unique_ptr<Database> open(int busyTimeoutMs) {
    const QString name = storedName();
    if (name.isEmpty()) throw platform::DbError("no schedule database name is stored");
    return Database::OpenDatabase(name, busyTimeoutMs);
}

std::unique_ptr<Database> create(const QString& baseName) {
    const QString file = baseName + QStringLiteral(".mdb");
    // A file already there may hold the user's schedule (a start-up that failed
    // half way, or settings that were reset): use it, never replace it. Opening
    // throws for a file that is not a database, before anything is written.
    std::unique_ptr<Database> db = platform::FileSystem::FileExists(file)
                                       ? Database::OpenDatabase(file)
                                       : Database::CreateDatabase(file);
    if (!db->hasTable(kTableName)) db->CreateTable(kTableName, urlCopyFields());
    platform::SaveSetting(kSettingsApp, kBindingsSection, kNameKey, kDefaultFileName);
    return db;
}

void insert(Database& db, const Row& row) {
    db.Execute(QStringLiteral("INSERT INTO URL_COPY (ORIGEN, DESTINO, LUNES, MARTES, MIERCOLES, "
                              "JUEVES, VIERNES, SABADO, DOMINGO, SOBREESCRIBIR, HORA) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{row.origen} + valuesAfterAddress(row));
}

int update(Database& db, const QString& address, const Row& row) {
    return db.Execute(QStringLiteral("UPDATE URL_COPY SET DESTINO = ?, LUNES = ?, MARTES = ?, "
                                     "MIERCOLES = ?, JUEVES = ?, VIERNES = ?, SABADO = ?, "
                                     "DOMINGO = ?, SOBREESCRIBIR = ?, HORA = ? WHERE ORIGEN = ?"),
                      valuesAfterAddress(row) << address);
}

int remove(Database& db, const QString& address) {
    return db.Execute(QStringLiteral("DELETE FROM URL_COPY WHERE ORIGEN = ?"), {address});
}

QList<Row> all(Database& db) {
    return rowsOf(db.OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY")));
}

std::optional<Row> find(Database& db, const QString& address) {
    const platform::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT * FROM URL_COPY WHERE ORIGEN = ?"), {address});
    if (rows.atEnd()) return std::nullopt;
    return rowAt(rows);
}

void forEachOnDay(Database& db, int weekday, const std::function<bool(const QString& hora)>& wanted,
                  const std::function<void(RoundRow&& row)>& take) {
    // The column comes from the fixed table, never from input.
    const QString column = schedule::dayName(weekday);
    db.ForEachRow(QStringLiteral("SELECT HORA, ORIGEN, DESTINO, SOBREESCRIBIR FROM URL_COPY WHERE ") +
                      column + QStringLiteral(" = 1"),
                  {}, [&](const platform::RowReader& row) {
                      QString hora = row.text(0);
                      if (!wanted(hora)) return;
                      take({row.text(1), row.text(2), row.text(3), std::move(hora)});
                  });
}

QList<Row> dueAt(Database& db, int weekday, const QString& hourCode) {
    QList<Row> due;
    for (const Row& row : all(db))
        if (row.days[(weekday + 5) % 7] == 1 && schedule::containsHour(row.hora, hourCode))
            due.append(row);
    return due;
}

Row rowAt(const platform::Recordset& rows) {
    Row row;
    row.origen = rows.text(QStringLiteral("ORIGEN"));
    row.destino = rows.text(QStringLiteral("DESTINO"));
    for (int d = 0; d < 7; ++d) row.days[d] = rows.field(kDayColumns[d]).toInt();
    row.sobreescribir = rows.field(QStringLiteral("SOBREESCRIBIR")).toInt();
    row.hora = rows.text(QStringLiteral("HORA"));
    return row;
}

}  // namespace schedule
