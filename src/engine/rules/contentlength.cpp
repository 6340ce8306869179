#include "engine/rules/contentlength.h"

#include <cmath>
#include <limits>

namespace engine {

std::optional<qint64> contentLength(const QString& header) {
    bool ok = false;
    // A plain integer is read as one: a double keeps only 53 bits of it.
    const qint64 whole = header.trimmed().toLongLong(&ok);
    if (ok) return whole < 0 ? std::nullopt : std::optional<qint64>(whole);
    const double value = header.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    if (value >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(std::floor(value));
}

}  // namespace engine
