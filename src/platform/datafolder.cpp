/*
 * Builds the program's folder path under the user's writable generic data location, and creates it
 * if needed before making it the working folder.
 */
#include "platform/datafolder.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString dataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kavo");
}

bool enterDataFolder() {
    const QString folder = dataFolder();
    // mkpath also succeeds when the folder already exists, and the && skips changing folder when
    // creating it fails.
    return QDir().mkpath(folder) && QDir::setCurrent(folder);
}

}  // namespace platform
