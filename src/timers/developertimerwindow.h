#pragma once

#include "app/programwindow.h"
#include "platform/shell.h"

#include <array>
#include <memory>

struct ProgramState;
class CommandLogView;
class Countdown;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

// The timer that acts when the time is up: besides a prompt it sends a command line to a hidden command
// interpreter, whose output it shows in a command log. The interpreter lives exactly as long as the window.
class DeveloperTimerWindow : public ProgramWindow {
    Q_OBJECT
public:
    DeveloperTimerWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);
    ~DeveloperTimerWindow() override;

    void OnCreate() override;
    void OnDestroy() override;

    // Handlers; the clock, start, tick, pause and converter are the shared countdown's.
    void ClockTick();
    void StartClicked();
    void CountdownTick();
    // index: 0 shut down, 1 log off, 2 restart, 3 hibernate.
    void OptionClicked(int index);
    // Puts output of the interpreter (in its console encoding) at the end of the log and scrolls to it.
    void AppendToLog(const QByteArray &consoleBytes);

    // The interpreter the next opening starts; this system's own unless a test puts a harmless one here.
    ShellLaunch shellLaunch = PlatformShellLaunch();

    QLabel *clockCaption = nullptr;
    QLineEdit *clockField = nullptr;
    QLabel *durationCaption = nullptr;
    QLineEdit *durationField = nullptr;
    QLabel *promptCaption = nullptr;
    QLineEdit *promptField = nullptr;
    QLabel *commandCaption = nullptr;
    QLineEdit *commandField = nullptr;
    QLabel *progressCaption = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *converterButton = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *pauseButton = nullptr;
    std::array<QRadioButton *, 4> options{};
    QButtonGroup *optionGroup = nullptr;
    QLabel *commandLogCaption = nullptr;
    CommandLogView *commandLog = nullptr;
    std::unique_ptr<Countdown> countdown;
    // The countdown's timers.
    QTimer *clockTimer = nullptr;
    QTimer *countdownTimer = nullptr;

private:
    // What this window does when the time is up.
    void CountdownEnded();

    ProgramState &state;
    // Whether the interpreter in the program-wide state is the one this window started.
    bool ownsShell = false;
};
