#include "app/programwindow.h"

#include <QKeyEvent>
#include <QPushButton>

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
    // Return presses the focused button, as Space does. Qt leaves that to buttons that become the window's
    // default once focused, which would then take Return from the fields for good; the program's buttons are not.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
            event->accept();
            if (!event->isAutoRepeat())
                button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
