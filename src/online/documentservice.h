#pragma once

#include "net/text.h"

#include <QString>

// Where the online documents live. An empty address stands for the configured one; tests and the demo fill
// them in to point at a service of their own on loopback.
struct DocumentService {
    // The Host header of the view request: host name, and ":port" when the service is not on its scheme's port.
    Text host;
    // Scheme and host, no path, no trailing slash.
    Text origin;
    Text announcementPage;
    Text updatePage;
    // A PEM file of certificate authorities trusted beside the system's (a test service's own); empty for none.
    QString extraCaFile;
};

// The service with every empty address replaced by the configured one.
DocumentService WithConfiguredAddresses(const DocumentService &service);
