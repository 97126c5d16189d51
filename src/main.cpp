#include "app/applicationsetup.h"
#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    QtWindowServices services;
    // The program-wide state lives from before the launcher opens until the loop has ended.
    auto state = std::make_unique<ProgramState>();
    int result = 0;
    {
        MainWindow window(services, *state);
        window.Open();
        // Closing the launcher, the last window, ends the loop and the program.
        result = application.exec();
    }
    state.reset();
    return result;
}
