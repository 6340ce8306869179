#pragma once

namespace platform {

// Chooses Qt's display platform before the application object exists. A
// QT_QPA_PLATFORM the user set stands. Where both Wayland and X are there, the
// program runs through XWayland: Wayland lets no window place itself or stay
// on top, and the drop bar does both. False when there is no display to open:
// no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, and none named on the
// command line (Qt's -platform or -display: `namedOnCommandLine`). Qt would
// abort there.
bool chooseDisplayPlatform(bool namedOnCommandLine);

}  // namespace platform
