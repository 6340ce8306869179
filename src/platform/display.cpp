#include "platform/display.h"

#include <QByteArray>

namespace platform {

bool chooseDisplayPlatform(bool namedOnCommandLine) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    const bool x = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Qt reads -platform after the variable: a platform given there still wins.
    if (x && wayland) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    return x || wayland || namedOnCommandLine;
}

}  // namespace platform
