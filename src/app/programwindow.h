#pragma once

#include "net/text.h"

#include <QDialog>

class WindowServices;

// Base of every modal window: a fixed-size dialog whose behaviour lives in its handlers.
class ProgramWindow : public QDialog {
    Q_OBJECT
public:
    ProgramWindow(WindowServices &services, const Text &title, int width, int height, QWidget *parent = nullptr);

    // Creation handler: runs before the window is shown.
    virtual void OnCreate() {}
    // About-to-be-destroyed handler: runs once the window has been closed.
    virtual void OnDestroy() {}
    // The window goes once the running handler has returned.
    void CloseWindow();

protected:
    // Windows close by their close box. Only a window that just shows information may also close on Esc; one
    // with work in progress (typed text, a countdown, a shell) never goes by a stray key.
    void CloseOnEscape() { closesOnEscape = true; }
    void keyPressEvent(QKeyEvent *event) override;

    WindowServices &services;

private:
    bool closesOnEscape = false;
};
