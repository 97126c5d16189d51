#pragma once

#include "app/programwindow.h"

class MusicPlayer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
struct ProgramState;

// The simple timer: counts a duration in seconds down with a progress bar beside a live clock, then shows
// the prompt and, when asked, plays music.mp3 from the program's folder.
class RegularTimerWindow : public ProgramWindow {
    Q_OBJECT
public:
    RegularTimerWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);

    void OnDestroy() override;

    // Handlers.
    void ClockTick();
    void StartClicked();
    void CountdownTick();
    void PauseClicked();
    void StopMusicClicked();
    void ConverterClicked();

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
    QTimer *clockTimer = nullptr;
    QTimer *countdownTimer = nullptr;

private:
    int ReadDuration() const;
    void ShowPosition(int count);
    // The program's player, made at the first playback.
    MusicPlayer &Music();

    ProgramState &state;
};
