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

// A number of seconds as a listener wants to hear it: "1小时5秒", "1分30秒", "0秒".
Text DurationWords(int seconds)
{
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    const int rest = seconds % 60;
    Text words;
    if (hours > 0)
        words += Text::number(hours) + Ansi("小时");
    if (minutes > 0)
        words += Text::number(minutes) + Ansi("分");
    if (rest > 0 || words.isEmpty())
        words += Text::number(rest) + Ansi("秒");
    return words;
}

} // namespace

Countdown::Countdown(WindowServices &services, QWidget &window, const Controls &controls, int &elapsedSeconds,
                     std::function<void()> endHandling)
    : clockTimer(MakeSecondTimer(this)), countdownTimer(MakeSecondTimer(this)), services(services), window(window),
      controls(controls), elapsedSeconds(elapsedSeconds), endHandling(std::move(endHandling))
{
    controls.progressBar->setTextVisible(false);
    ShowEmptyBar(controls.progressBar);
    ShowState();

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
    timeUp = false;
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
    const bool reached = ReadDuration() == elapsedSeconds;
    timeUp = timeUp || reached;
    ShowCount(elapsedSeconds);
    // Ticks that arrive while the end box is open are past the duration and end here.
    if (!reached)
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
    taskbarProgress.Hide();
    ShowState();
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
    const bool behind = QApplication::activeWindow() == nullptr;
    if (behind) {
        services.RequestAttention(window);
        services.ShowDesktopNotice(title, text, window);
    }
    services.ShowMessageBox(text, title, BoxIcon::Information);
    // The box has been seen: its notice, still showing, would lead nowhere.
    if (behind)
        services.WithdrawDesktopNotice(window);
}

void Countdown::ShowCount(int count)
{
    // The count runs past the end while the end box is open; the bar stops at its ends.
    QProgressBar *bar = controls.progressBar;
    bar->setValue(barMaximum > 0 ? qBound(0, count, barMaximum) : 0);
    if (IsRunning())
        taskbarProgress.Show(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()));
    ShowState();
}

void Countdown::ShowState()
{
    Text state;
    if (timeUp) {
        state = Ansi("计时已到");
    } else if (!IsRunning()) {
        state = Ansi("已停止");
    } else {
        // The end comes when the count meets the duration as it reads now; one it has passed never comes.
        const qint64 left = qint64(ReadDuration()) - elapsedSeconds;
        state = left > 0 ? Ansi("剩余 ") + DurationWords(int(left)) : Ansi("已计时 ") + DurationWords(elapsedSeconds);
    }
    // The bar draws no text. Screen readers read its position as numbers, and its description beside them: the
    // one text of the bar that reaches them on every desktop's accessibility bus.
    controls.progressBar->setAccessibleDescription(AnsiToQString(state));
}
