#include "online/webaddress.h"

#include <QUrl>

bool IsWebAddress(const Text &address)
{
    const QUrl url(AnsiToQString(address), QUrl::StrictMode);
    const QString scheme = url.scheme(); // QUrl gives the scheme in lower case
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}
