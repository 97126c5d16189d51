#include "verify/verificationwindow.h"

#include "app/controls.h"
#include "app/windowservices.h"
#include "verify/codecanvas.h"
#include "verify/drawnewcode.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

VerificationWindow::VerificationWindow(WindowServices &services, Text &verificationCode,
                                       std::function<void()> openGuardedWindow, QWidget *parent)
    : ProgramWindow(services, Ansi("我们需要知道你是不是机器人"), 283, 193, parent), verificationCode(verificationCode),
      openGuardedWindow(std::move(openGuardedWindow))
{
    codeCanvas = new CodeCanvas(144, 32, this);
    codeCanvas->move(64, 16);
    codeCanvas->setAccessibleName(AnsiToQString(Ansi("验证码")));
    codeCanvas->onMouseMoved = [this] {
        // Registering again shows nothing new; it keeps the hint attached however the canvas was redrawn.
        codeCanvas->setToolTip(AnsiToQString(Ansi("看不清楚？点击更换验证码")));
    };
    // Space or Return on the focused canvas draws a new code, as a click does; screen readers say so.
    codeCanvas->onActivated = [this] { DrawNewCode(*codeCanvas, this->verificationCode); };
    codeCanvas->setAccessibleDescription(AnsiToQString(Ansi("看不清楚？点击或按空格键更换验证码")));

    promptLabel = MakeLabel(Ansi("请输入验证码："), {96, 56, 96, 24}, this);
    codeEntry = MakeField(Ansi("请输入验证码："), {48, 80, 176, 32}, this);
    checkButton = MakeButton(Ansi("验证"), {98, 120, 85, 32}, this);
    // Return in the entry checks the code typed; the entry, not the canvas before it, has the focus at first.
    checkButton->setDefault(true);
    codeEntry->setFocus();
    connect(checkButton, &QPushButton::clicked, this, &VerificationWindow::CheckClicked);
}

void VerificationWindow::OnCreate()
{
    DrawNewCode(*codeCanvas, verificationCode);
}

void VerificationWindow::CheckClicked()
{
    // Byte comparison after upper-casing ASCII letters; nothing is trimmed and an empty entry never matches.
    const Text typed = UpperAscii(QStringToAnsi(codeEntry->text()));
    if (typed.isEmpty() || typed != verificationCode) {
        services.ShowMessageBox(Ansi("验证码错误！"), Ansi("错误"), BoxIcon::Error);
    } else {
        services.ShowMessageBox(Ansi("验证码正确！"), Ansi("正确"), BoxIcon::Information);
        if (openGuardedWindow)
            openGuardedWindow();
        CloseWindow();
    }
    DrawNewCode(*codeCanvas, verificationCode);
}
