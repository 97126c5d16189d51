#pragma once

#include "online/documentservice.h"
#include "support/fakedocumentservice.h"
#include "support/loopbackhttpserver.h"

// The reader pointed at the fake service: the announcement under the page id "ann", the update under "upd".
inline DocumentService ServiceOf(const FakeDocumentService &fake)
{
    DocumentService service;
    service.host = fake.Host();
    service.origin = fake.Origin();
    service.announcementPage = fake.PageAddress("ann");
    service.updatePage = fake.PageAddress("upd");
    service.extraCaFile = fake.CaFile();
    return service;
}

// A service description whose every address leads to a closed port.
inline DocumentService UnreachableService()
{
    const Text origin = "http://127.0.0.1:" + Text::number(LoopbackHttpServer::UnusedPort());
    DocumentService service;
    service.host = origin.mid(7);
    service.origin = origin;
    service.announcementPage = origin + "/doc/ann";
    service.updatePage = origin + "/doc/upd";
    return service;
}
