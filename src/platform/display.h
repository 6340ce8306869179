#pragma once

namespace platform {

// Chooses Qt's display platform before the application object exists. A
// QT_QPA_PLATFORM the user set stands. A run that may go without a display and
// finds none goes headless. Where both Wayland and X are there, the program
// runs through XWayland: Wayland lets no window place itself or stay on top,
// and the drop bar does both.
void chooseDisplayPlatform(bool mayRunHeadless);

}  // namespace platform
