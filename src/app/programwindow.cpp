#include "app/programwindow.h"

ProgramWindow::ProgramWindow(WindowServices &services, const Text &title, int width, int height, QWidget *parent)
    : QDialog(parent), services(services)
{
    setWindowTitle(AnsiToQString(title));
    setFixedSize(width, height);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void ProgramWindow::CloseWindow() { done(QDialog::Rejected); }
