#pragma once

#include "app/programwindow.h"

#include <memory>

class Countdown;
class MusicPlayer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
struct ProgramState;

// The simple timer: counts a duration in seconds down with a progress bar beside a live clock, then shows
// the prompt and, when asked, plays music.mp3.
class RegularTimerWindow : public ProgramWindow {
    Q_OBJECT
public:
    RegularTimerWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);
    ~RegularTimerWindow() override;

    void OnDestroy() override;

    // Handlers; the clock, start, tick, pause and converter are the shared countdown's.
    void ClockTick();
    void StartClicked();
    void CountdownTick();
    void StopMusicClicked();

    QLabel *clockCaption = nullptr;
    QLineEdit *clockField = nullptr;
    QPushButton *converterButton = nullptr;
    QLabel *durationCaption = nullptr;
    QLineEdit *durationField = nullptr;
    QLabel *promptCaption = nullptr;
    QLineEdit *promptField = nullptr;
    QLabel *progressCaption = nullptr;
    QProgressBar *progressBar = nullptr;
    QCheckBox *musicCheck = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *stopMusicButton = nullptr;
    std::unique_ptr<Countdown> countdown;
    // The countdown's timers.
    QTimer *clockTimer = nullptr;
    QTimer *countdownTimer = nullptr;

private:
    // What this window does when the time is up.
    void CountdownEnded();
    // The program's player, made at the first playback.
    MusicPlayer &Music();

    ProgramState &state;
};
