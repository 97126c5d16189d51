// The baseline: a bare Qt Widgets window of the launcher's size; with "--label", one line of Chinese text in
// it, which shows what loading a CJK font alone costs.
#include "startupprobe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvaro"));
    window.setFixedSize(377, 459);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        (new QLabel(QStringLiteral("欢迎使用Kelvaro"), &window))->setGeometry(88, 48, 240, 32);
    ReportWhenShown(window);
    window.show();
    return application.exec();
}
