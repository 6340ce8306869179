#include "engine/rules/displaytext.h"

#include <QLocale>

namespace engine {

namespace {

// The decimal text with a leading sign position, as the program has always
// shown numbers: " 12", "-3", " 1.5". Never in exponent form.
QString signedText(double value) {
    const QString digits =
        QString::number(value < 0 ? -value : value, 'f', QLocale::FloatingPointShortest);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

}  // namespace

QString sizeText(qint64 bytes) {
    const double kb = double(bytes) / 1024.0;
    if (kb <= 1024.0) return signedText(kb).left(4) + QStringLiteral(" Kb");
    const double mb = kb / 1024.0;
    if (mb <= 1024.0) return signedText(mb).left(4) + QStringLiteral(" Mb");
    return signedText(mb / 1024.0).left(4) + QStringLiteral(" Gb");
}

SpeedTexts speedTexts(qint64 speedKb) {
    SpeedTexts t;
    t.busy = speedKb > 0;
    const qint64 shown = t.busy ? speedKb : 0;
    t.line =
        QStringLiteral("Speed: ") + signedText(double(shown)).left(4) + QStringLiteral(" Kb/s");
    t.caption = QStringLiteral("KAVO %1 Kb/s").arg(shown);
    t.bar = QStringLiteral("%1 Kb/s").arg(shown);
    return t;
}

QString logLine(bool ok, const QString& date, const QString& time, const QString& address) {
    return (ok ? QStringLiteral("OK    ") : QStringLiteral("ERROR ")) + date + QLatin1Char(' ') +
           time + QStringLiteral("  ") + address;
}

}  // namespace engine
