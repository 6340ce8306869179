#include "schedule/schedule.h"

#include "platform/filesystem.h"
#include "platform/settings.h"

namespace schedule {

using platform::Database;
using platform::FieldDef;
using platform::FieldType;

QList<FieldDef> urlCopyFields() {
    QList<FieldDef> fields{{QStringLiteral("ORIGEN"), FieldType::Text, 255},
                           {QStringLiteral("DESTINO"), FieldType::Text, 255}};
    for (const char* day : {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO",
                            "DOMINGO", "SOBREESCRIBIR"})
        fields.append({QString::fromLatin1(day), FieldType::Integer, 0});
    fields.append({QStringLiteral("HORA"), FieldType::Text, 100});
    return fields;
}

QString storedName() {
    return platform::GetSetting(kSettingsApp, kBindingsSection, kNameKey).trimmed();
}

bool needsCreation() {
    const QString name = storedName();
    return name.isEmpty() || !platform::FileSystem::FileExists(name);
}

std::unique_ptr<Database> open() {
    const QString name = storedName();
    if (name.isEmpty()) throw platform::DbError("no schedule database name is stored");
    return Database::OpenDatabase(name);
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

}  // namespace schedule
