// The dated name of a kept copy: the date digits and the hour go in once,
// before the extension of the file name, and nothing else of the target changes.

#include "fuzztext.h"
#include "engine/rules/datedname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int day = in.ConsumeIntegralInRange(1, 31);
    const int month = in.ConsumeIntegralInRange(1, 12);
    const int year = in.ConsumeIntegralInRange(1900, 2199);
    const int hour = in.ConsumeIntegralInRange(0, 23);
    if (in.ConsumeBool()) {  // any text where the short date and the hour go
        const QString odd = fuzztext::takeText(in, 16);
        engine::datedName(fuzztext::restAsText(in), odd, odd);  // must simply not fail
        return 0;
    }
    const QString target = fuzztext::restAsText(in);
    const QString date = QStringLiteral("%1/%2/%3")
                             .arg(day, 2, 10, QLatin1Char('0'))
                             .arg(month, 2, 10, QLatin1Char('0'))
                             .arg(year);
    const QString code = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    const QString stamp = date.mid(0, 2) + date.mid(3, 2) + date.mid(6, 2) + code;
    const QString dated = engine::datedName(target, date, code);

    // Where the stamp goes: before the first "." of the file name (the part
    // after the last backslash), else at the end.
    const qsizetype nameStart = target.lastIndexOf(QLatin1Char('\\')) + 1;
    const qsizetype dot = target.indexOf(QLatin1Char('.'), nameStart);
    const qsizetype at = dot < 0 ? target.size() : dot;
    const QString want = target.left(at) + stamp + target.mid(at);
    if (dated != want) fuzztext::broken("the stamp goes before the extension", target, dated);
    return 0;
}
