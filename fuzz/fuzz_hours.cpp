// The hours value (HORA) of any text: 50 two-character slotTexts (all HORA holds), each
// hour found in at most as many slotTexts as there are, and a value made of hour codes
// contains exactly its hours.

#include "fuzztext.h"
#include "schedule/hours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString hours = fuzztext::restAsText(in);

    const QStringList slotTexts = schedule::hourSlots(hours);
    if (slotTexts.size() != 50)
        fuzztext::broken("50 slotTexts", hours, QString::number(slotTexts.size()));
    int total = 0;
    for (int h = 0; h < 24; ++h) {
        const QString code = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        const int count = schedule::countHour(hours, code);
        if (count != slotTexts.count(code))
            fuzztext::broken("an hour counts once per equal slot", hours, code);
        if (schedule::containsHour(hours, code) != (count > 0))
            fuzztext::broken("an hour is contained when it is counted", hours, code);
        total += count;
    }
    if (total > 50)
        fuzztext::broken("no more matches than slotTexts", hours, QString::number(total));
    if (schedule::countHour(hours, QString()) != 0 ||
        schedule::countHour(hours, QStringLiteral("  ")) != 0)
        fuzztext::broken("an empty hour matches nothing", hours, QString());

    // Codes built from the text's own bytes: exactly the chosen hours are found.
    QString value;
    QList<int> chosen;
    for (QChar c : hours.left(24)) {
        const int h = c.unicode() % 24;
        chosen << h;
        value += QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
    }
    for (int h = 0; h < 24; ++h) {
        const QString code = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        if (schedule::containsHour(value, code) != chosen.contains(h))
            fuzztext::broken("a value of codes contains its hours", value, code);
    }
    return 0;
}
