/*
 * Picks the address a dropped text carries: its first line with anything on it, trimmed.
 */
#include "dropbar/rules/droptext.h"

#include <QStringList>

namespace droptext {

QString firstLine(const QString& text) {
    QString lines = text;
    // CR becomes LF, so CRLF, CR and LF endings all split; the empty pieces this leaves are
    // skipped.
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return QString();
}

}  // namespace droptext
