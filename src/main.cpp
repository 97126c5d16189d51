#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QtWindowServices services;
    ProgramState state;
    MainWindow window(services, state);
    window.OnCreate();
    window.show();
    return application.exec();
}
