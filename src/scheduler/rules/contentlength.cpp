/*
 * Reads a Content-length header as a byte count; text that is not a finite, non-negative number
 * gives none.
 */
#include "scheduler/rules/contentlength.h"

#include <cmath>
#include <limits>

namespace scheduler {

std::optional<qint64> contentLength(const QString& header) {
    bool ok = false;
    const double value = header.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    // Fractions are floored: "12.7" gives 12.
    return qint64(std::floor(value));
}

}  // namespace scheduler
