// The program's start sequence with the launcher, except that the network test answers yes at once, so no
// network is touched and no error report stands in front of the launcher.
#include "startupprobe.h"

#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>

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
    OnlineServices services;
    auto state = std::make_unique<ProgramState>();
    int result = 0;
    {
        MainWindow window(services, *state);
        window.OnCreate();
        ReportWhenShown(window);
        window.show();
        result = application.exec();
    }
    state.reset();
    return result;
}
