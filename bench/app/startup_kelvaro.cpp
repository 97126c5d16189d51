// The program's real start sequence with the launcher, network test included, pointed at loopback: the
// announcement is read from the fake document service (arguments: its origin, and the file of the certificate
// authority it uses for HTTPS) and the network test's page lies on the same service, so no other network is
// touched. The system's own report runs as it does at every start.
#include "startupprobe.h"

#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    QtWindowServices services;
    auto state = std::make_unique<ProgramState>();
    if (argc > 1) {
        const Text origin = argv[1];
        services.networkTest.pageUrl = origin + "/generate_204";
        state->documentService.origin = origin;
        state->documentService.host = origin.mid(origin.indexOf("//") + 2);
        state->documentService.announcementPage = origin + "/doc/kv2announce";
        state->documentService.updatePage = origin + "/doc/kv2update";
        if (argc > 2) {
            state->documentService.extraCaFile = QString::fromLocal8Bit(argv[2]);
            services.networkTest.extraCaFile = state->documentService.extraCaFile;
        }
    }
    int result = 0;
    {
        MainWindow window(services, *state);
        window.OnCreate();
        // A read that failed would measure a shorter road than the program's: the figures would be worthless. (A
        // failed network test opens the error report, which waits for a click: the run ends without a window.)
        if (argc > 1 && state->currentDocumentTexts.body.isEmpty()) {
            std::fprintf(stderr, "the announcement was not read\n");
            return 1;
        }
        ReportWhenShown(window);
        window.show();
        result = application.exec();
    }
    state.reset();
    return result;
}
