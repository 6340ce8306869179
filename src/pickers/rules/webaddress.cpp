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

}  // namespace webaddress
