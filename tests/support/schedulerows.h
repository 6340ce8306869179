#pragma once

// Schedule rows for tests: made in one line, and read back as one line each
// ("origen|destino|days|keep|hora", days as seven digits, Monday first), so a
// test compares the whole table at once.
#include <QStringList>

#include "platform/database.h"
#include "schedule/schedule.h"

namespace schedulerows {

inline schedule::Row make(const QString& origen, const QString& destino,
                          const QString& days = QStringLiteral("1111111"),
                          const QString& hora = QString(), int keep = 0) {
    schedule::Row row{origen, destino, {}, keep, hora};
    for (int d = 0; d < 7; ++d) row.days[d] = d < days.size() && days.at(d) == QLatin1Char('1') ? 1 : 0;
    return row;
}

inline QString line(const schedule::Row& row) {
    QString days;
    for (int day : row.days) days += QString::number(day);
    return QStringList{row.origen, row.destino, days, QString::number(row.sobreescribir), row.hora}
        .join(QLatin1Char('|'));
}

// Every row, in stored order.
inline QStringList lines(platform::Database& db) {
    QStringList out;
    for (const schedule::Row& row : schedule::all(db)) out << line(row);
    return out;
}

}  // namespace schedulerows
