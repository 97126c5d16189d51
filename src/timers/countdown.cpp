#include "timers/countdown.h"

#include "app/controls.h"
#include "app/programwindow.h"
#include "app/windowservices.h"
#include "timers/clocktext.h"
#include "timers/timeconverterwindow.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <climits>

namespace {

// Never an empty range: Qt draws 0..0 as an animated busy bar that keeps repainting. A bar with nothing to
// count shows 0 of 1, which looks the same as an empty bar.
void ShowEmptyBar(QProgressBar *bar)
{
    bar->setRange(0, 1);
    bar->setValue(0);
}

} // namespace

Countdown::Countdown(WindowServices &services, QWidget &window, const Controls &controls, int &elapsedSeconds,
                     std::function<void()> endHandling)
    : clockTimer(MakeSecondTimer(this)), countdownTimer(MakeSecondTimer(this)), services(services), window(window),
      controls(controls), elapsedSeconds(elapsedSeconds), endHandling(std::move(endHandling))
{
    controls.progressBar->setTextVisible(false);
    ShowEmptyBar(controls.progressBar);

    connect(clockTimer, &QTimer::timeout, this, &Countdown::ClockTick);
    // Queued: the end box runs a nested event loop inside the tick handler, and a timer never fires again
    // while its own handler is still running; the countdown must be able to tick behind the box.
    connect(countdownTimer, &QTimer::timeout, this, &Countdown::Tick, Qt::QueuedConnection);
    connect(controls.startButton, &QPushButton::clicked, this, &Countdown::Start);
    connect(controls.pauseButton, &QPushButton::clicked, this, &Countdown::Stop);
    connect(controls.converterButton, &QPushButton::clicked, this, &Countdown::OpenConverter);
}

Countdown::~Countdown()
{
    Close();
}

void Countdown::ClockTick()
{
    controls.clockField->setText(AnsiToQString(ClockText(QDateTime::currentDateTime())));
}

void Countdown::Start()
{
    if (controls.durationField->text().isEmpty()) {
        services.ShowMessageBox(Ansi("主人，您还没输入时间呢！"), Ansi("提示"), BoxIcon::Error);
        return;
    }
    services.ShowMessageBox(Ansi("主人，计时已开始！"), Ansi("提示"), BoxIcon::Information);
    countdownTimer->start(1000);
    elapsedSeconds = 0;
    barMaximum = ReadDuration();
    if (barMaximum > 0)
        controls.progressBar->setRange(0, barMaximum);
    else
        ShowEmptyBar(controls.progressBar);
    ShowCount(0);
    keepAwake.Hold();
    Q_EMIT Started();
}

void Countdown::Tick()
{
    // A tick still queued when the countdown was paused, ended or its window closed is dropped.
    if (!countdownTimer->isActive())
        return;
    // Elapsed time is the number of ticks, so a countdown of N seconds ends on the N-th tick.
    if (elapsedSeconds < INT_MAX)
        ++elapsedSeconds;
    ShowCount(elapsedSeconds);
    // Ticks that arrive while the end box is open are past the duration and end here.
    if (ReadDuration() != elapsedSeconds)
        return;
    Q_EMIT TimeUp();
    if (endHandling)
        endHandling();
}

void Countdown::OpenConverter()
{
    TimeConverterWindow converter(services, &window);
    services.OpenModal(converter);
}

void Countdown::Stop()
{
    if (!countdownTimer->isActive())
        return;
    countdownTimer->stop();
    keepAwake.Release();
    Q_EMIT Stopped();
}

void Countdown::Close()
{
    clockTimer->stop();
    Stop();
}

bool Countdown::IsRunning() const
{
    return countdownTimer->isActive();
}

int Countdown::ReadDuration() const
{
    return DurationFromText(QStringToAnsi(controls.durationField->text()));
}

void Countdown::ShowEndBox(const Text &text, const Text &title)
{
    if (QApplication::activeWindow() == nullptr) {
        services.RequestAttention(window);
        services.ShowDesktopNotice(title, text);
    }
    services.ShowMessageBox(text, title, BoxIcon::Information);
}

void Countdown::ShowCount(int count)
{
    // The count runs past the end while the end box is open; the bar stops at its ends.
    controls.progressBar->setValue(barMaximum > 0 ? qBound(0, count, barMaximum) : 0);
}
