// Countdown accuracy: a real 20-second countdown in the regular timer window, from the start box closing to
// the end box opening, with the window's precise timer beside the same window driven by a default (coarse)
// QTimer, both running at once in the same event loop. Three runs; the median error is printed.

#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "timers/regulartimerwindow.h"
#include "../benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int durationSeconds = 20;
constexpr int runs = 3;

// Real window services, except that message boxes do not wait for a click: the start box "closes" at once
// and the end box marks the end of the countdown.
class ClockedServices : public QtWindowServices {
public:
    explicit ClockedServices(const QElapsedTimer &clock) : clock(clock) {}
    void ShowMessageBox(const Text &text, const Text &, BoxIcon) override
    {
        if (text == Ansi("主人，计时已开始！")) {
            startClosed = clock.nsecsElapsed();
            return;
        }
        endOpened = clock.nsecsElapsed();
        if (onEnd)
            onEnd();
    }
    const QElapsedTimer &clock;
    qint64 startClosed = -1;
    qint64 endOpened = -1;
    std::function<void()> onEnd;
};


} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QElapsedTimer clock;
    clock.start();
    std::vector<double> preciseErrors, coarseErrors;
    for (int run = 0; run < runs; ++run) {
        ClockedServices preciseServices(clock), coarseServices(clock);
        ProgramState preciseState, coarseState;
        RegularTimerWindow precise(preciseServices, preciseState);
        RegularTimerWindow coarse(coarseServices, coarseState);
        coarse.countdownTimer->setTimerType(Qt::CoarseTimer);
        for (RegularTimerWindow *window : {&precise, &coarse}) {
            window->durationField->setText(QString::number(durationSeconds));
            window->show();
        }
        QEventLoop loop;
        int pending = 2;
        for (ClockedServices *services : {&preciseServices, &coarseServices})
            services->onEnd = [&] {
                if (--pending == 0)
                    loop.quit();
            };
        precise.startButton->click();
        coarse.startButton->click();
        loop.exec();
        const auto error = [](const ClockedServices &s) {
            return std::abs((s.endOpened - s.startClosed) / 1e6 - durationSeconds * 1000.0);
        };
        preciseErrors.push_back(error(preciseServices));
        coarseErrors.push_back(error(coarseServices));
        std::printf("run %d: precise %.3f ms, coarse %.3f ms\n", run + 1, preciseErrors.back(), coarseErrors.back());
        std::fflush(stdout);
    }
    std::printf("countdown %d s, median error over %d runs: RegularTimerWindow (PreciseTimer) %.3f ms "
                "[goal <= 10 ms]; baseline default QTimer (CoarseTimer) %.3f ms\n",
                durationSeconds, runs, Median(preciseErrors), Median(coarseErrors));
    return 0;
}
