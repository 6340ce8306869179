#include "schedule/hours.h"

namespace schedule {

namespace {
constexpr int kSlots = 50;  // HORA is Text 100

// The one reading of an hours value: characters 1-2, 3-4, ... 99-100, each
// trimmed; slots past the end of the value are empty, and only handed over
// when asked for.
template <bool kEmptiesPastTheEnd, typename Take>
void forEachSlot(QStringView hours, Take take) {
    for (int i = 0; i < kSlots; ++i) {
        if constexpr (!kEmptiesPastTheEnd)
            if (2 * i >= hours.size()) return;
        take(hours.mid(2 * i, 2).trimmed());
    }
}
}  // namespace

QString hourCode(const QTime& time) {
    return QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
}

QStringList hourSlots(const QString& hours) {
    QStringList result;
    result.reserve(kSlots);
    forEachSlot<true>(hours, [&result](QStringView slot) { result << slot.toString(); });
    return result;
}

bool containsHour(const QString& hours, const QString& hour) { return countHour(hours, hour) > 0; }

// Called for every row of a day at each round: no list is built.
int countHour(const QString& hours, const QString& hour) {
    const QStringView wanted = QStringView(hour).trimmed();
    if (wanted.isEmpty()) return 0;  // empty result match nothing
    int count = 0;
    // An empty slot never matches: those past the end need no look.
    forEachSlot<false>(hours, [&](QStringView slot) { count += slot == wanted; });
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
