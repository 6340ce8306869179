#pragma once

#include <QString>

// The hour of the last round begun ("dd/MM/yyyy HH"), which catch-up counts
// from. It belongs to the working folder, like its lock, its schedule and its
// log: a KAVO running in another folder never moves it. It is kept in
// lastround.txt there.
namespace schedule {

// The recorded hour; empty when this folder never recorded one. A folder
// without a record of its own reads the one earlier versions kept in the
// settings ([Options] LastRound) until a round here takes it over.
QString lastRound();

// Records the hour of a round begun now. The first record of any folder takes
// over the settings' one, which is then removed. False when the working folder
// cannot take the file (the record stays as it was).
bool recordLastRound(const QString& stamp);

}  // namespace schedule
