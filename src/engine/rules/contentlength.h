#pragma once

#include <QString>
#include <optional>

namespace engine {

// The whole size announced by a "Content-length" header: the integer part of
// the number it holds; nothing when it holds no number (or a negative one).
std::optional<qint64> contentLength(const QString& header);

}  // namespace engine
