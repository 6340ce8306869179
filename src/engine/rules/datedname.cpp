/*
 * Builds a kept copy's name by splitting the target at the extension dot of its last path part and
 * putting date digits, hour code and any copy number between the two halves.
 */
#include "engine/rules/datedname.h"

namespace engine {

QString datedName(const QString& target, const QString& shortDate, const QString& hour, int copy) {
    QString stem;
    QString tail;
    bool inTail = false;
    for (const QChar c : target) {
        // Any later dot in the file name stays in the tail, so "x.tar.gz" splits into stem "x" and
        // tail ".tar.gz".
        if (c == QLatin1Char('.')) inTail = true;
        if (!inTail) {
            stem += c;
            continue;
        }
        tail += c;
        if (c == QLatin1Char('\\') || c == QLatin1Char('/')) {  // the dot was in a folder name
            inTail = false;
            stem += tail;
            tail.clear();
        }
    }
    // "07/12/2026" at hour "13" gives "071220" + "13" = "07122013".
    QString stamp = shortDate.mid(0, 2) + shortDate.mid(3, 2) + shortDate.mid(6, 2) + hour;
    if (copy > 1) stamp += QLatin1Char('-') + QString::number(copy);
    return stem + stamp + tail;
}

}  // namespace engine
