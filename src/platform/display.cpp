#include "platform/display.h"

#include <QByteArray>

namespace platform {

void chooseDisplayPlatform(bool mayRunHeadless) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    const bool x = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (x && wayland)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    else if (!x && !wayland && mayRunHeadless)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

}  // namespace platform
