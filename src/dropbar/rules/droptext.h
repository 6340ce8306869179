#pragma once

#include <QString>

// What a dropped text gives the address box.
namespace droptext {

// The first line that holds anything, without the blanks around it: a
// selection over several lines, or a browser's text of a list of links,
// carries one address a line. Empty when no line holds anything.
QString firstLine(const QString& text);

}  // namespace droptext
