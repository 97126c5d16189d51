#pragma once

#include "app/config.h"
#include "net/text.h"

#include <QByteArray>

// Where the online documents live. The fixed addresses by default; tests and the demo point it at a
// service of their own on loopback.
struct DocumentService {
    // The Host header of the view request: host name, and ":port" when the service is not on its scheme's port.
    Text host = Ansi(Config::documentHost);
    // Scheme and host, no path, no trailing slash.
    Text origin = Ansi(Config::documentOrigin);
    Text announcementPage = Ansi(Config::announcementPage);
    Text updatePage = Ansi(Config::updatePage);
    // A PEM file of certificate authorities trusted beside the system's (a test service's own); empty for none.
    QByteArray extraCaFile;
};
