// The program's start sequence with the launcher, except that the network test answers yes at once and the
// announcement is read from the fake document service on loopback (arguments: its origin, and the file of the
// certificate authority it uses for HTTPS), so no other network is touched and no error report stands in front
// of the launcher.
#include "startupprobe.h"

#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

class OnlineServices : public QtWindowServices {
public:
    bool IsNetworkAvailable() override { return true; }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    OnlineServices services;
    auto state = std::make_unique<ProgramState>();
    if (argc > 1) {
        const Text origin = argv[1];
        state->documentService.origin = origin;
        state->documentService.host = origin.mid(origin.indexOf("//") + 2);
        state->documentService.announcementPage = origin + "/doc/kv2announce";
        state->documentService.updatePage = origin + "/doc/kv2update";
        if (argc > 2)
            state->documentService.extraCaFile = QString::fromLocal8Bit(argv[2]);
    }
    int result = 0;
    {
        MainWindow window(services, *state);
        window.OnCreate();
        // A read that failed would measure a shorter road than the program's: the figures would be worthless.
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
