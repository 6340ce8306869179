/*
 * Formats byte counts, speeds and log lines as short fixed-width text, and percent-encodes
 * characters that would break a line, so that each log entry stays on one line.
 */
#include "engine/rules/displaytext.h"

#include <QLocale>

namespace engine {

namespace {

// The decimal text with a leading sign position, as the program has always
// shown numbers: " 12", "-3", " 1.5". Never in exponent form.
QString signedText(double value) {
    // The magnitude is formatted first and the sign added in front, so negative and positive
    // values start in the same column.
    const QString digits =
        QString::number(value < 0 ? -value : value, 'f', QLocale::FloatingPointShortest);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

// A character that could end or bend the line it is written on.
bool breaksTheLine(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

}  // namespace

QString sizeText(qint64 bytes) {
    const double kb = double(bytes) / 1024.0;
    // The <= keeps exactly 1024 Kb in Kb: 1048576 bytes gives " 1024", which is cut to " 102 Kb".
    if (kb <= 1024.0) return signedText(kb).left(4) + QStringLiteral(" Kb");
    const double mb = kb / 1024.0;
    if (mb <= 1024.0) return signedText(mb).left(4) + QStringLiteral(" Mb");
    return signedText(mb / 1024.0).left(4) + QStringLiteral(" Gb");
}

SpeedTexts speedTexts(qint64 speedKb) {
    SpeedTexts t;
    // Zero and negative speeds count as not busy, and every one of the three texts then shows 0.
    t.busy = speedKb > 0;
    const qint64 shown = t.busy ? speedKb : 0;
    t.line =
        QStringLiteral("Speed: ") + signedText(double(shown)).left(4) + QStringLiteral(" Kb/s");
    t.caption = QStringLiteral("KAVO %1 Kb/s").arg(shown);
    t.bar = QStringLiteral("%1 Kb/s").arg(shown);
    return t;
}

QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!breaksTheLine(c)) {
            out += c;
            continue;
        }
        // The uchar cast keeps bytes of 0x80 and above from turning into negative numbers; U+2028
        // becomes "%E2%80%A8".
        for (const char byte : QString(c).toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString logLine(bool ok, const QString& date, const QString& time, const QString& address) {
    // "OK" is padded to six characters, the width of "ERROR ", so the dates line up in one column.
    return (ok ? QStringLiteral("OK    ") : QStringLiteral("ERROR ")) + date + QLatin1Char(' ') +
           time + QStringLiteral("  ") + oneLine(address);
}

}  // namespace engine
