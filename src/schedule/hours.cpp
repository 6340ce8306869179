#include "schedule/hours.h"

namespace schedule {

namespace {
constexpr int kSlots = 50;  // HORA is Text 100
}

QString hourCode(const QTime& time) {
    return QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
}

QStringList hourSlots(const QString& hours) {
    QStringList result;
    result.reserve(kSlots);
    for (int i = 0; i < kSlots; ++i) result << hours.mid(2 * i, 2).trimmed();
    return result;
}

bool containsHour(const QString& hours, const QString& hour) { return countHour(hours, hour) > 0; }

// Called for every row of a day at each round: no list is built.
int countHour(const QString& hours, const QString& hour) {
    const QStringView wanted = QStringView(hour).trimmed();
    if (wanted.isEmpty()) return 0;  // empty result match nothing
    int count = 0;
    const qsizetype end = qMin<qsizetype>(hours.size(), 2 * kSlots);
    for (qsizetype at = 0; at < end; at += 2)
        if (QStringView(hours).mid(at, 2).trimmed() == wanted) ++count;
    return count;
}

int weekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

QString dayName(int weekdayNumber) {
    static const char* const names[] = {"domingo", "lunes",   "martes", "miercoles",
                                        "jueves",  "viernes", "sabado"};
    if (weekdayNumber < 1 || weekdayNumber > 7) return {};
    return QString::fromLatin1(names[weekdayNumber - 1]);
}

bool readsAsNumber(const QString& text, int number) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value == number;
}

}  // namespace schedule
