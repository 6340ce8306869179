#pragma once

#include <QString>

// Whether the start notice is shown, from the stored "debug info" /
// "Constraint" value: always, unless the value reads as the number 0 ("0",
// "0.0", " 0 "). Absent, empty or any other text shows it.
bool startNoticeWanted(const QString& constraintValue);
