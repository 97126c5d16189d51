// A labelled window as the program's windows are: with "--setup", after the program's own set-up (its font and
// Qt's Chinese translations), so that the set-up's share of the start is measured on its own.
#include "startupprobe.h"

#include "app/applicationsetup.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--setup") == 0)
        SetUpApplication(application);
    QWidget window;
    window.setFixedSize(377, 459);
    (new QLabel(QStringLiteral("欢迎使用Kelvaro"), &window))->setGeometry(88, 48, 240, 32);
    ReportWhenShown(window);
    window.show();
    return application.exec();
}
