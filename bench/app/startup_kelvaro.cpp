// The program's real start sequence with the launcher, network test included, pointed at loopback: the
// announcement is read from the fake document service (arguments: its origin, and the file of the certificate
// authority it uses for HTTPS) and the network test's page lies on the same service, so no other network is
// touched. The system's own report runs as it does at every start. It reports the moment the launcher has first
// been painted, or with "--road" (the first argument) the moment the announcement road has ended as well (the
// network test and both document requests answered, the body in its box).
#include "startupprobe.h"

#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    const bool road = argc > 1 && std::strcmp(argv[1], "--road") == 0;
    const int first = road ? 2 : 1;
    QtWindowServices services;
    auto state = std::make_unique<ProgramState>();
    if (argc > first) {
        const Text origin = argv[first];
        services.networkTest.pageUrl = origin + "/generate_204";
        state->documentService.origin = origin;
        state->documentService.host = origin.mid(origin.indexOf("//") + 2);
        state->documentService.announcementPage = origin + "/doc/kv2announce";
        state->documentService.updatePage = origin + "/doc/kv2update";
        if (argc > first + 1) {
            state->documentService.extraCaFile = QString::fromLocal8Bit(argv[first + 1]);
            services.networkTest.extraCaFile = state->documentService.extraCaFile;
        }
    }
    int result = 0;
    {
        MainWindow window(services, *state);
        if (road) {
            // The road ends with the body in the box; a failed read or network test would end it otherwise (with
            // an error report that waits for a click), and the figures would be worthless.
            QObject::connect(window.announcementBox, &QPlainTextEdit::textChanged, &window, [&] {
                if (state->currentDocumentTexts.body.isEmpty()) {
                    std::fprintf(stderr, "the announcement was not read\n");
                    QApplication::exit(1);
                    return;
                }
                ReportNow();
            });
        } else {
            ReportWhenShown(window);
        }
        window.Open();
        result = application.exec();
    }
    state.reset();
    return result;
}
