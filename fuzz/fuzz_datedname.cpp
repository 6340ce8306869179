// The dated name of a kept copy: the date digits, the hour and the copy number
// (from 2) go in once, before the extension of the file name, and nothing else
// of the target changes.

#include "fuzztext.h"
#include "engine/rules/datedname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int day = in.ConsumeIntegralInRange(1, 31);
    const int month = in.ConsumeIntegralInRange(1, 12);
    const int year = in.ConsumeIntegralInRange(1900, 2199);
    const int hour = in.ConsumeIntegralInRange(0, 23);
    const int copy = in.ConsumeIntegralInRange(1, 1000);
    if (in.ConsumeBool()) {  // any text where the short date and the hour go
        const QString odd = fuzztext::takeText(in, 16);
        engine::datedName(fuzztext::restAsText(in), odd, odd, copy);  // must simply not fail
        return 0;
    }
    const QString target = fuzztext::restAsText(in);
    const QString date = QStringLiteral("%1/%2/%3")
                             .arg(day, 2, 10, QLatin1Char('0'))
                             .arg(month, 2, 10, QLatin1Char('0'))
                             .arg(year);
    const QString code = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    const QString stamp = date.mid(0, 2) + date.mid(3, 2) + date.mid(6, 2) + code +
                          (copy > 1 ? QStringLiteral("-%1").arg(copy) : QString());
    const QString dated = engine::datedName(target, date, code, copy);

    // Where the stamp goes: before the first "." of the file name (the part
    // after the last backslash or slash), else at the end.
    const qsizetype nameStart =
        qMax(target.lastIndexOf(QLatin1Char('\\')), target.lastIndexOf(QLatin1Char('/'))) + 1;
    const qsizetype dot = target.indexOf(QLatin1Char('.'), nameStart);
    const qsizetype at = dot < 0 ? target.size() : dot;
    const QString want = target.left(at) + stamp + target.mid(at);
    if (dated != want) fuzztext::broken("the stamp goes before the extension", target, dated);
    return 0;
}
