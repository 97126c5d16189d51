/*
 * Reads the announcement document and tests the connection in one waited transfer, then chooses
 * the announcement box's text; the document is stored whatever the test says.
 */
#include "online/announcement.h"

#include "app/errorreportwindow.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "online/documentreader.h"
#include "online/documentservice.h"
#include "online/documenttexts.h"

#include <future>

std::optional<Text> ReadAnnouncement(WindowServices &services, ProgramState &state, QWidget *launcher)
{
    const DocumentService service = WithConfiguredAddresses(state.documentService);
    const bool systemOnline = services.SystemReportsConnection();
    DocumentTexts texts;
    bool online = false;
    const bool ended = services.WaitForTransfer(launcher, !systemOnline, [&](const TransferCancel &cancel) {
        // The test page and the documents live on different servers: both are asked at once.
        std::future<bool> test;
        if (systemOnline)
            test = std::async(std::launch::async, [&] { return services.IsNetworkAvailable(cancel); });
        texts = ParseDocumentTexts(FetchDocumentDefinition(service.announcementPage, service, &cancel));
        // Without a system connection no test runs and online stays false; get() waits for the
        // test, so both results are set when the transfer ends.
        online = test.valid() && test.get();
    });
    // A closed launcher leaves the state untouched.
    if (!ended)
        return std::nullopt;
    state.currentDocumentTexts = texts;
    if (online)
        return state.currentDocumentTexts.body;
    OpenErrorReport(services, state, FirstNetworkErrorText());
    return Ansi("连接网络失败，无法显示公告");
}
