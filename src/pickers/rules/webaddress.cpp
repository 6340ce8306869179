/*
 * Two checks on a typed address: whether Qt's tolerant parser finds a valid URL with a host, and
 * whether any character is a control or breaks lines.
 */
#include "pickers/rules/webaddress.h"

#include <QUrl>

namespace webaddress {

bool isRequestable(const QString& address) {
    // The prefix as the URL box keeps it, in lower case.
    if (!address.startsWith(QLatin1String("http://")) &&
        !address.startsWith(QLatin1String("https://")))
        return false;
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

bool hasControlChars(const QString& address) {
    for (const QChar c : address) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

}  // namespace webaddress
