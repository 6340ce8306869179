/*
 * Shows the notice unless the trimmed value parses, in the C locale, as zero.
 */
#include "notices/rules/notice.h"

#include <QLocale>

bool startNoticeWanted(const QString& constraintValue) {
    bool isNumber = false;
    const double value = QLocale::c().toDouble(constraintValue.trimmed(), &isNumber);
    return !(isNumber && value == 0.0);
}
