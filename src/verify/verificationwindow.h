#pragma once

#include "app/programwindow.h"

#include <functional>

class CodeCanvas;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the drawn code before the window it guards opens. Each guard keeps its own code text, which
// outlives the window; openGuardedWindow opens the guarded window modally and returns once it has closed.
class VerificationWindow : public ProgramWindow {
    Q_OBJECT
public:
    VerificationWindow(WindowServices &services, Text &verificationCode, std::function<void()> openGuardedWindow,
                       QWidget *parent = nullptr);

    void OnCreate() override;
    void CheckClicked();

    CodeCanvas *codeCanvas = nullptr;
    QLabel *promptLabel = nullptr;
    QLineEdit *codeEntry = nullptr;
    QPushButton *checkButton = nullptr;

private:
    Text &verificationCode;
    std::function<void()> openGuardedWindow;
};
