/*
 * Opens or creates the schedule database named in the settings and runs the statements on
 * URL_COPY. urlCopyFields lists the columns, taking the day names from dayColumns;
 * columnsAfterAddress reads that list back, and valuesAfterAddress gives a row's values in the
 * same order, so insert and update pair each column with its value. Statements that never change
 * are built once into function statics, while the stored name is read again from the settings on
 * each call.
 */
#include "schedule/schedule.h"

#include "platform/filesystem.h"
#include "platform/settings.h"
#include "schedule/hours.h"

namespace schedule {

using platform::Database;
using platform::FieldDef;
using platform::FieldType;

namespace {

// The columns of the days in the order of Row::days, Monday first: the day
// names in capitals, LUNES ... DOMINGO.
const std::array<QString, 7>& dayColumns() {
    static const std::array<QString, 7> columns = [] {
        std::array<QString, 7> names;
        // Day d counts from Monday and dayName counts from Sunday: d = 0 gives (0 + 1) % 7 + 1 =
        // 2, "lunes", so LUNES; d = 6 gives 7 % 7 + 1 = 1, "domingo", so DOMINGO.
        for (int d = 0; d < 7; ++d) names[d] = dayName((d + 1) % 7 + 1).toUpper();
        return names;
    }();
    return columns;
}

// The columns of URL_COPY after ORIGEN, in the order of valuesAfterAddress.
QStringList columnsAfterAddress() {
    QStringList names;
    const QList<FieldDef> fields = urlCopyFields();
    // Starting at 1 leaves ORIGEN out, giving ten names: DESTINO, the seven days, SOBREESCRIBIR
    // and HORA.
    for (qsizetype i = 1; i < fields.size(); ++i) names << fields[i].name;
    return names;
}

QVariantList valuesAfterAddress(const Row& row) {
    // These are ten values in the order of columnsAfterAddress; a column added to urlCopyFields
    // needs its value added here too, or the bound values no longer line up with the marks.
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
    for (const QString& day : dayColumns()) fields.append({day, FieldType::Integer, 0});
    fields.append({QStringLiteral("SOBREESCRIBIR"), FieldType::Integer, 0});
    fields.append({QStringLiteral("HORA"), FieldType::Text, 100});
    return fields;
}

bool settingIsOn(const QString& section, const QString& key) {
    // An absent setting reads as "" and so counts as off.
    return readsAsNumber(platform::GetSetting(kSettingsApp, section, key), 1);
}

QString storedName() {
    // The name is trimmed, so a name stored with blanks around it still opens its file.
    return platform::GetSetting(kSettingsApp, kBindingsSection, kNameKey).trimmed();
}

bool needsCreation() {
    const QString name = storedName();
    return name.isEmpty() || !platform::FileSystem::FileExists(name);
}

std::unique_ptr<Database> open(int busyTimeoutMs) {
    const QString name = storedName();
    // An empty name fails here, before any file is looked for.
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
    // The name stored is kDefaultFileName whatever baseName was, so the next open() opens
    // "Bdatos.mdb".
    platform::SaveSetting(kSettingsApp, kBindingsSection, kNameKey, kDefaultFileName);
    return db;
}

// The statements name their columns from the table's own fields; the values
// are bound.
void insert(Database& db, const Row& row) {
    // The statement is built on the first call: ORIGEN, then the ten columns after it, with eleven
    // "?" marks.
    static const QString statement = [] {
        const QStringList columns = QStringList{QStringLiteral("ORIGEN")} + columnsAfterAddress();
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO URL_COPY (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }();
    db.Execute(statement, QVariantList{row.origen} + valuesAfterAddress(row));
}

int update(Database& db, const QString& address, const Row& row) {
    static const QString statement = [] {
        QStringList assignments;
        for (const QString& column : columnsAfterAddress())
            assignments << column + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE URL_COPY SET %1 WHERE ORIGEN = ?")
            .arg(assignments.join(QStringLiteral(", ")));
    }();
    // The address goes last and fills the mark of the WHERE clause; row.origen is never bound, so
    // the stored address stays.
    return db.Execute(statement, valuesAfterAddress(row) << address);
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
    // Only the row the recordset first stands on is read; further rows under the same address are
    // ignored.
    if (rows.atEnd()) return std::nullopt;
    return rowAt(rows);
}

void forEachOnDay(Database& db, int weekday, const std::function<bool(const QString& hora)>& wanted,
                  const std::function<void(RoundRow&& row)>& take) {
    // The column comes from the fixed table, never from input.
    const QString column = dayName(weekday);
    // weekday must be 1 to 7, since dayName gives "" outside that range.
    db.ForEachRow(QStringLiteral("SELECT HORA, ORIGEN, DESTINO, SOBREESCRIBIR FROM URL_COPY WHERE ") +
                      column + QStringLiteral(" = 1"),
                  {}, [&](const platform::RowReader& row) {
                      QString hora = row.text(0);
                      // HORA is read first, so a row that wanted rejects costs no read of its
                      // other columns; the hours are then moved into the RoundRow, not copied.
                      if (!wanted(hora)) return;
                      take({row.text(1), row.text(2), row.text(3), std::move(hora)});
                  });
}

QString withoutTrailingBlanks(const QString& text) {
    // For example, "a.txt  " gives "a.txt", while " a\tb " keeps its leading blank and its tab and
    // loses only the last blank.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) --end;
    return text.left(end);
}

Row rowAt(const platform::Recordset& rows) {
    Row row;
    row.origen = rows.text(QStringLiteral("ORIGEN"));
    row.destino = rows.text(QStringLiteral("DESTINO"));
    // Days are read by dayColumns, Monday first, to match Row::days; a null or non-numeric field
    // reads as 0 through toInt.
    for (int d = 0; d < 7; ++d) row.days[d] = rows.field(dayColumns()[d]).toInt();
    row.sobreescribir = rows.field(QStringLiteral("SOBREESCRIBIR")).toInt();
    row.hora = rows.text(QStringLiteral("HORA"));
    return row;
}

}  // namespace schedule
