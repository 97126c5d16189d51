#include "timers/regulartimerwindow.h"

#include "app/controls.h"
#include "app/programstate.h"
#include "app/windowservices.h"
#include "timers/clocktext.h"
#include "timers/musicplayer.h"
#include "timers/timeconverterwindow.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <climits>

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
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setAccessibleName(progressCaption->text());
    musicCheck = new QCheckBox(AnsiToQString(Ansi("播放音乐（目录下的music.mp3）")), this);
    musicCheck->setGeometry(64, 192, 200, 24);
    musicCheck->setAccessibleName(musicCheck->text());
    startButton = MakeButton(Ansi("开始计时"), {32, 224, 80, 32}, this);
    pauseButton = MakeButton(Ansi("暂停计时"), {120, 224, 80, 32}, this);
    stopMusicButton = MakeButton(Ansi("暂停音乐"), {208, 224, 80, 32}, this);
    stopMusicButton->setEnabled(false);

    clockTimer = MakeSecondTimer(this);
    countdownTimer = MakeSecondTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &RegularTimerWindow::ClockTick);
    // Queued: the end box runs a nested event loop inside the tick handler, and a timer never fires again
    // while its own handler is still running; the countdown must keep ticking while the box is open.
    connect(countdownTimer, &QTimer::timeout, this, &RegularTimerWindow::CountdownTick, Qt::QueuedConnection);
    connect(startButton, &QPushButton::clicked, this, &RegularTimerWindow::StartClicked);
    connect(pauseButton, &QPushButton::clicked, this, &RegularTimerWindow::PauseClicked);
    connect(stopMusicButton, &QPushButton::clicked, this, &RegularTimerWindow::StopMusicClicked);
    connect(converterButton, &QPushButton::clicked, this, &RegularTimerWindow::ConverterClicked);
    // The clock runs from the window's creation; its first tick comes one second after opening.
    clockTimer->start();
}

void RegularTimerWindow::OnDestroy()
{
    // A countdown ends with its window, without any message.
    clockTimer->stop();
    countdownTimer->stop();
}

void RegularTimerWindow::ClockTick()
{
    clockField->setText(AnsiToQString(ClockText(QDateTime::currentDateTime())));
}

void RegularTimerWindow::StartClicked()
{
    if (durationField->text().isEmpty()) {
        services.ShowMessageBox(Ansi("主人，您还没输入时间呢！"), Ansi("提示"), BoxIcon::Error);
        return;
    }
    services.ShowMessageBox(Ansi("主人，计时已开始！"), Ansi("提示"), BoxIcon::Information);
    countdownTimer->start(1000);
    state.regularElapsedSeconds = 0;
    // A duration of 0 or less never ends; the bar then has nothing to fill.
    progressBar->setRange(0, qMax(0, ReadDuration()));
    ShowPosition(0);
}

void RegularTimerWindow::CountdownTick()
{
    // A tick still queued when the countdown was paused, ended or its window closed is dropped.
    if (!countdownTimer->isActive())
        return;
    // Elapsed time is the number of ticks, so a countdown of N seconds ends on the N-th tick.
    if (state.regularElapsedSeconds < INT_MAX)
        ++state.regularElapsedSeconds;
    ShowPosition(state.regularElapsedSeconds);
    // Ticks that arrive while the end box is open are past the duration and end here.
    if (ReadDuration() != state.regularElapsedSeconds)
        return;

    const Text prompt = QStringToAnsi(promptField->text());
    const bool playMusic = musicCheck->isChecked();
    if (prompt.isEmpty())
        services.ShowMessageBox(Ansi("（默认提示语）主人，你的计时已到！"), Ansi("默认提示语"), BoxIcon::Information);
    else
        services.ShowMessageBox(prompt, Ansi("提示"), BoxIcon::Information);
    if (playMusic)
        Music().PlayOnce(QDir(services.ProgramDirectory()).filePath(QStringLiteral("music.mp3")));
    countdownTimer->stop();
    if (playMusic || !prompt.isEmpty())
        stopMusicButton->setEnabled(true);
}

void RegularTimerWindow::PauseClicked()
{
    countdownTimer->stop();
}

void RegularTimerWindow::StopMusicClicked()
{
    if (state.music)
        state.music->StopAll();
}

void RegularTimerWindow::ConverterClicked()
{
    TimeConverterWindow converter(services, this);
    services.OpenModal(converter);
}

int RegularTimerWindow::ReadDuration() const
{
    return DurationFromText(QStringToAnsi(durationField->text()));
}

void RegularTimerWindow::ShowPosition(int count)
{
    // The bar stops at its ends, as the count may run past the maximum read at start.
    progressBar->setValue(qBound(progressBar->minimum(), count, progressBar->maximum()));
}

MusicPlayer &RegularTimerWindow::Music()
{
    if (!state.music)
        state.music = std::make_shared<MusicPlayer>();
    return *state.music;
}
