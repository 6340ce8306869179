#pragma once

#include <QString>

namespace engine {

// The name under which a kept copy is written: the date digits (characters 1-2,
// 4-5 and 7-8 of the short date "dd/MM/yyyy") and the hour code go before the
// extension of the file name. A "." in a folder name does not start the
// extension, whichever of "\" and "/" ends the folder: C:\a.b\x.htm on
// 07/12/2026 at 13 gives C:\a.b\x07122013.htm. Copy 2 and on, for when that
// name is taken, add "-2", "-3", ... after the hour: C:\a.b\x07122013-2.htm.
QString datedName(const QString& target, const QString& shortDate, const QString& hour,
                  int copy = 1);

}  // namespace engine
