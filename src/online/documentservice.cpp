/*
 * Copies a service description and fills each empty address from the configuration; extraCaFile
 * passes unchanged.
 */
#include "online/documentservice.h"

#include "app/config.h"

DocumentService WithConfiguredAddresses(const DocumentService &service)
{
    DocumentService resolved = service;
    const auto fill = [](Text &address, const char *configured) {
        // A given address, such as a loopback test service's, is kept.
        if (address.isEmpty())
            address = Ansi(configured);
    };
    fill(resolved.host, Config::documentHost);
    fill(resolved.origin, Config::documentOrigin);
    fill(resolved.announcementPage, Config::announcementPage);
    fill(resolved.updatePage, Config::updatePage);
    return resolved;
}
