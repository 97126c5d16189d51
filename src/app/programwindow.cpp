#include "app/programwindow.h"

#include <QKeyEvent>

ProgramWindow::ProgramWindow(WindowServices &services, const Text &title, int width, int height, QWidget *parent)
    : QDialog(parent), services(services)
{
    setWindowTitle(AnsiToQString(title));
    setFixedSize(width, height);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void ProgramWindow::CloseWindow() { done(QDialog::Rejected); }

void ProgramWindow::keyPressEvent(QKeyEvent *event)
{
    // Accepted, so that the key does not reach a window underneath either.
    if (event->matches(QKeySequence::Cancel) && !closesOnEscape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
