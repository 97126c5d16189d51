#include "online/announcement.h"

#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "online/documentreader.h"
#include "online/documentservice.h"
#include "online/documenttexts.h"

Text ReadAnnouncement(WindowServices &services, ProgramState &state)
{
    const DocumentService service = WithConfiguredAddresses(state.documentService);
    // While the requests run the windows repaint but take no input.
    state.currentDocumentTexts = ParseDocumentTexts(FetchDocumentDefinition(
        service.announcementPage, service, [&services] { services.ProcessPendingEventsExceptInput(); }));
    if (services.IsNetworkAvailable())
        return state.currentDocumentTexts.body;
    OpenErrorReport(services, state, FirstNetworkErrorText());
    return Ansi("连接网络失败，无法显示公告");
}
