/*
 * Builds the regular timer window and hands its clock, duration, bar and buttons to a shared
 * Countdown whose count is held in ProgramState. When the count reaches the duration,
 * CountdownEnded shows the prompt or a default box and optionally plays the program's music file
 * once. It then stops the countdown and enables the stop-music button. The MusicPlayer lives in
 * ProgramState and is created on first use, so music outlives the window and the stop button stops
 * every playback it started.
 */
#include "timers/regulartimerwindow.h"

#include "app/controls.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "timers/countdown.h"
#include "timers/musicplayer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

RegularTimerWindow::RegularTimerWindow(WindowServices &services, ProgramState &state, QWidget *parent)
    : ProgramWindow(services, Ansi("常规计时模式"), 339, 292, parent), state(state)
{
    clockCaption = MakeLabel(Ansi("当前时间"), {32, 16, 56, 32}, this);
    clockField = MakeField(Ansi("当前时间"), {96, 16, 176, 32}, this);
    clockField->setText(AnsiToQString(Ansi("正在取系统时间")));
    clockField->setReadOnly(true);
    converterButton = MakeButton(Ansi("时间换算器"), {280, 16, 48, 32}, this);
    durationCaption = MakeLabel(Ansi("定时时间"), {32, 64, 56, 24}, this);
    durationField = MakeField(Ansi("定时时间"), {96, 64, 176, 32}, this);
    promptCaption = MakeLabel(Ansi("提示语"), {32, 112, 56, 32}, this);
    promptField = MakeField(Ansi("提示语"), {96, 112, 176, 32}, this);
    progressCaption = MakeLabel(Ansi("计时进度"), {32, 152, 56, 32}, this);
    progressBar = new QProgressBar(this);
    progressBar->setGeometry(96, 152, 176, 32);
    progressBar->setAccessibleName(progressCaption->text());
    musicCheck = new QCheckBox(AnsiToQString(Ansi("播放音乐（目录下的music.mp3）")), this);
    musicCheck->setGeometry(64, 192, 200, 24);
    musicCheck->setAccessibleName(musicCheck->text());
    startButton = MakeButton(Ansi("开始计时"), {32, 224, 80, 32}, this);
    pauseButton = MakeButton(Ansi("暂停计时"), {120, 224, 80, 32}, this);
    stopMusicButton = MakeButton(Ansi("暂停音乐"), {208, 224, 80, 32}, this);
    // Stays disabled until the first countdown end enables it.
    stopMusicButton->setEnabled(false);

    const Countdown::Controls shared{clockField, durationField, progressBar, startButton, pauseButton, converterButton};
    countdown =
        std::make_unique<Countdown>(services, *this, shared, state.regularElapsedSeconds, [this] { CountdownEnded(); });
    clockTimer = countdown->clockTimer;
    countdownTimer = countdown->countdownTimer;
    connect(stopMusicButton, &QPushButton::clicked, this, &RegularTimerWindow::StopMusicClicked);
    // The clock runs from the window's creation; its first tick comes one second after opening.
    clockTimer->start();
}

RegularTimerWindow::~RegularTimerWindow() = default;

void RegularTimerWindow::OnDestroy()
{
    // A countdown ends with its window, without any message.
    countdown->Close();
}

void RegularTimerWindow::ClockTick()
{
    countdown->ClockTick();
}

void RegularTimerWindow::StartClicked()
{
    countdown->Start();
}

void RegularTimerWindow::CountdownTick()
{
    countdown->Tick();
}

void RegularTimerWindow::CountdownEnded()
{
    // The prompt and the check box are read before the box is shown, so edits made while the box
    // is open do not change this end.
    const Text prompt = QStringToAnsi(promptField->text());
    const bool playMusic = musicCheck->isChecked();
    if (prompt.isEmpty())
        countdown->ShowEndBox(Ansi("（默认提示语）主人，你的计时已到！"), Ansi("默认提示语"));
    else
        countdown->ShowEndBox(prompt, Ansi("提示"));
    if (playMusic)
        Music().PlayOnce(services.MusicFile());
    // Stopped only now: the countdown ticks on behind the box.
    countdown->Stop();
    // The button is enabled when music was played or a custom prompt was given. With an empty
    // prompt and no music, it keeps its previous state.
    if (playMusic || !prompt.isEmpty())
        stopMusicButton->setEnabled(true);
}

void RegularTimerWindow::StopMusicClicked()
{
    // If no playback was ever started there is no player, and nothing happens.
    if (state.music)
        state.music->StopAll();
}

MusicPlayer &RegularTimerWindow::Music()
{
    // The shared player is created lazily and then reused by every later window.
    if (!state.music)
        state.music = std::make_shared<MusicPlayer>();
    return *state.music;
}
