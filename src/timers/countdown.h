#pragma once

#include "net/text.h"
#include "platform/sleepinhibitor.h"
#include "platform/taskbarprogress.h"

#include <QObject>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
class WindowServices;

// The countdown both timer windows share: the live clock, the duration read from its field, start, the
// one-second tick with its progress bar, pause and the converter button. The bar's fraction also shows on the
// program's task-bar entry while counting, and the bar tells screen readers the time left in words. The window
// only decides what happens when the time is up (its end handling), including the moment the countdown stops
// (Stop).
class Countdown : public QObject {
    Q_OBJECT
public:
    // The window's controls that the countdown drives; they must outlive it.
    struct Controls {
        QLineEdit *clockField = nullptr;
        QLineEdit *durationField = nullptr;
        QProgressBar *progressBar = nullptr;
        QPushButton *startButton = nullptr;
        QPushButton *pauseButton = nullptr;
        QPushButton *converterButton = nullptr;
    };

    // elapsedSeconds is the program-wide count of this kind of countdown: it outlives the window. endHandling
    // runs when the count reaches the duration. Both timers start stopped; the window starts the clock when its
    // behaviour says.
    Countdown(WindowServices &services, QWidget &window, const Controls &controls, int &elapsedSeconds,
              std::function<void()> endHandling);
    // Ends a running countdown like Close.
    ~Countdown() override;

    // Handlers.
    void ClockTick();
    void Start();
    void Tick();
    void OpenConverter();

    // Stops the countdown (pause, the end); the count and the bar keep their values.
    void Stop();
    // The window is closing: the countdown ends without any message, and the clock stops.
    void Close();

    bool IsRunning() const;
    int ReadDuration() const;

    // The box that says the time is up. When the program is not in front, the window system is first asked
    // to draw the user to the window, and a desktop notice carries the same text; one that can bring the
    // window back is taken away when the box is closed.
    void ShowEndBox(const Text &text, const Text &title);

    QTimer *const clockTimer;
    QTimer *const countdownTimer;

Q_SIGNALS:
    // A countdown began counting from 0; also sent when a running one is restarted.
    void Started();
    // A running countdown stopped: paused, ended by its window, or its window closed.
    void Stopped();
    // The count has reached the duration; sent just before the window's end handling runs (which may wait for
    // a box). The countdown is still running: the end handling stops it when the window's behaviour says.
    void TimeUp();

private:
    void ShowCount(int count);
    // What the bar tells screen readers besides its position: the time left, or the state when not counting.
    void ShowState();

    WindowServices &services;
    QWidget &window;
    Controls controls;
    int &elapsedSeconds;
    std::function<void()> endHandling;
    // The bar's end as read at start; 0 or less: the countdown never ends and the bar stays empty.
    int barMaximum = 0;
    // The count has reached the duration since the last start.
    bool timeUp = false;
    // The machine must not sleep while counting: a sleeping machine would miss the end and its command.
    SleepInhibitor keepAwake;
    TaskbarProgress taskbarProgress;
};
