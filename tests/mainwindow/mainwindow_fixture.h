#pragma once

// Helpers shared by the main window's tests: settings, schedule rows, lists
// and the event log as a later run would see them.
#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QStringList>
#include <optional>

#include "platform/database.h"
#include "platform/settings.h"
#include "schedule/schedule.h"
#include "support/schedulerows.h"
#include "mainwindow/mainwindow.h"

namespace mainwindowtest {

inline void setDebug(const QString& key, const QString& value) {
    platform::SaveSetting(schedule::kSettingsApp, QStringLiteral("debug info"), key, value);
}

inline QString debug(const QString& key) {
    return platform::GetSetting(schedule::kSettingsApp, QStringLiteral("debug info"), key);
}

inline QString storedName() {
    return platform::GetSetting(schedule::kSettingsApp, schedule::kBindingsSection,
                                schedule::kNameKey);
}

inline QStringList items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// "NAME TYPE" of each column of URL_COPY in the file, in order.
inline QStringList columnsOf(const QString& file) {
    auto db = platform::Database::OpenDatabase(file);
    QStringList columns;
    for (platform::Recordset info =
             db->OpenRecordset(QStringLiteral("PRAGMA table_info(URL_COPY)"));
         !info.atEnd(); info.MoveNext())
        columns << info.text("name") + ' ' + info.text("type");
    return columns;
}

inline const QStringList kColumns{"ORIGEN TEXT",           "DESTINO TEXT",      "LUNES INTEGER",
                                  "MARTES INTEGER",        "MIERCOLES INTEGER", "JUEVES INTEGER",
                                  "VIERNES INTEGER",       "SABADO INTEGER",    "DOMINGO INTEGER",
                                  "SOBREESCRIBIR INTEGER", "HORA TEXT"};

// One scheduled download. days: seven "0"/"1", Monday first.
inline void addRow(const QString& origen, const QString& destino, const QString& days,
                   const QString& hora, int sobreescribir = 0) {
    schedule::insert(*schedule::open(),
                     schedulerows::make(origen, destino, days, hora, sobreescribir));
}

// downloads.log in the working folder as bytes; empty when missing.
inline QByteArray logBytes() {
    QFile file(QStringLiteral("downloads.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Its lines, cut at each CRLF.
inline QStringList logLines() {
    QStringList lines = QString::fromUtf8(logBytes()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Monday 8 January 2024, 10:37: the hour code is "10", the day column "lunes".
inline QDateTime mondayAt(int hour, int minute = 37) {
    return QDateTime(QDate(2024, 1, 8), QTime(hour, minute));
}

inline const QString kMondayOnly = QStringLiteral("1000000");
inline const QString kEveryDay = QStringLiteral("1111111");

// A tick, then the event loop until the round it began has ended. Returns
// whether every download of it ended "OK"; nothing when it did not end in time.
inline std::optional<bool> runRound(MainWindow* form, int timeoutMs = 60000) {
    QSignalSpy ended(form->scheduler, &engine::Scheduler::roundEnded);
    form->scheduler->tick();
    if (ended.isEmpty() && !ended.wait(timeoutMs)) return std::nullopt;
    return ended.first().first().toBool();
}

// What the window showed each time a download was connecting.
struct AtConnect {
    QList<int> roundProgress;
    QStringList status;
    QStringList address;
    QList<qint64> barHeight;
};

}  // namespace mainwindowtest
