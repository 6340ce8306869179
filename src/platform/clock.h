#pragma once

#include <QDateTime>
#include <QString>

// The one source of "now". Tests fix the moment; the program reads the system
// clock. Dates and times are shown in fixed forms, whatever the host's locale.
namespace platform {

class Clock {
public:
    static QDateTime now();
    static void setFixed(const QDateTime& moment);  // tests: every now() returns it
    static void clearFixed();

    static QString shortDate(const QDateTime& moment);  // dd/MM/yyyy
    static QString longTime(const QDateTime& moment);   // HH:mm:ss
    static QString shortDate() { return shortDate(now()); }
    static QString longTime() { return longTime(now()); }
};

}  // namespace platform
