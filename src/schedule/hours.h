#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

// Hours, days and on/off settings as the scheduler reads them.
namespace schedule {

// "00" .. "23": midnight is "00", noon "12".
QString hourCode(const QTime& time);

// The 50 two-character slots of an hours value (characters 1-2, 3-4, ... 99-100:
// all that HORA holds), each trimmed of blanks; slots past the end of the value
// are empty. The scheduler and "Update gallery data" both read the hours here.
QStringList hourSlots(const QString& hours);
bool containsHour(const QString& hours, const QString& hour);  // trimmed slot equal
int countHour(const QString& hours, const QString& hour);      // how many slots equal

// 1 = Sunday ... 7 = Saturday.
int weekdayNumber(const QDate& date);
// "domingo", "lunes", "martes", "miercoles", "jueves", "viernes", "sabado"; "" out of range.
// The schedule's day columns are these names in capitals.
QString dayName(int weekdayNumber);

// A setting counts only when its text reads as this number ("1", " 1", "1.0");
// empty or non-numeric text never does.
bool readsAsNumber(const QString& text, int number);

}  // namespace schedule
