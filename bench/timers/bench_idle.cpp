// Idle cost of an open timer window: CPU time of the whole process (every thread) per wall second while one
// window stands open with no countdown, over a fixed span. Interleaved in each round: a bare window with one
// Chinese label (the floor), the regular timer window, the developer timer window with its interpreter
// running, a developer window whose duration reads as 0 while it counts, and, for reference, a bare window
// with Qt's busy bar (a 0..0 progress range), which is what an empty countdown once showed.
// Arguments: rounds (15) and seconds per measurement (10). Medians are printed.

#include "app/applicationsetup.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "timers/developertimerwindow.h"
#include "timers/regulartimerwindow.h"
#include "../benchstats.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Real services, except that message boxes close at once.
class QuietServices : public QtWindowServices {
public:
    void ShowMessageBox(const Text &, const Text &, BoxIcon) override {}
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Percent of one core used while the window stands open for the given span.
double IdlePercent(QWidget &window, int seconds)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "the window was not shown\n");
    // Let the first paint and any start-up work pass before measuring.
    QTest::qWait(300);
    const double cpuBefore = ProcessCpuSeconds();
    const double wallBefore = WallSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double percent = 100.0 * (ProcessCpuSeconds() - cpuBefore) / (WallSeconds() - wallBefore);
    window.hide();
    return percent;
}

std::unique_ptr<QWidget> LabelledWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(339, 292);
    auto *label = new QLabel(QStringLiteral("常规计时模式"), window.get());
    label->setGeometry(32, 16, 120, 32);
    return window;
}


} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    SetUpApplication(application);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QuietServices services;
    ProgramState state;
    struct Variant {
        const char *name;
        std::function<double()> measure;
        std::vector<double> percents{};
    };
    std::vector<Variant> variants{
        {"bare labelled window (floor)", [&] {
             auto window = LabelledWindow();
             return IdlePercent(*window, seconds);
         }},
        {"RegularTimerWindow, no countdown", [&] {
             RegularTimerWindow window(services, state);
             return IdlePercent(window, seconds);
         }},
        {"DeveloperTimerWindow, no countdown", [&] {
             DeveloperTimerWindow window(services, state);
             window.OnCreate();
             const double percent = IdlePercent(window, seconds);
             window.OnDestroy();
             return percent;
         }},
        {"DeveloperTimerWindow, counting a duration of 0", [&] {
             DeveloperTimerWindow window(services, state);
             window.OnCreate();
             window.durationField->setText(QStringLiteral("0"));
             window.StartClicked();
             const double percent = IdlePercent(window, seconds);
             window.OnDestroy();
             return percent;
         }},
        {"reference: bare window with a busy bar (0..0)", [&] {
             auto window = LabelledWindow();
             auto *bar = new QProgressBar(window.get());
             bar->setGeometry(96, 152, 176, 32);
             bar->setRange(0, 0);
             return IdlePercent(*window, seconds);
         }},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Variant &variant : variants) {
            variant.percents.push_back(variant.measure());
            std::printf("round %d: %s %.2f %%\n", round + 1, variant.name, variant.percents.back());
            std::fflush(stdout);
        }
    }
    const double floor = Median(variants.front().percents);
    for (const Variant &variant : variants)
        std::printf("idle CPU, median of %d x %d s: %s %.2f %% of a core (floor %.2f %%)\n", rounds, seconds,
                    variant.name, Median(variant.percents), floor);
    return 0;
}
