// Command-log throughput: a command printing about 20 MB runs through the developer timer's interpreter into
// the log of a shown (offscreen) window, beside the same output read through a bare QProcess into memory.
// A 10 ms timer runs meanwhile; its longest gap tells how well the window keeps responding.

#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "timers/commandlogview.h"
#include "timers/commandshell.h"
#include "timers/developertimerwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char *const floodCommand = "seq 1 3000000";

// Runs the event loop until done() holds; false after the time limit.
bool RunUntil(const std::function<bool()> &done, int limitMs = 300000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The longest gap between ticks of a 10 ms timer while it runs.
struct GapMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;

    GapMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void Start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
    qint64 Stop()
    {
        timer.stop();
        return std::max(longest, clock.elapsed() - last);
    }
};

double ResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Run {
    qint64 milliseconds = 0;
    qint64 longestGap = 0;
    bool complete = false;
    // Resident memory with the whole output still in the log.
    double residentMegabytes = 0;
};

Run RunBaseline(QByteArray &output)
{
    GapMeter gaps;
    output.clear();
    QProcess baseline;
    baseline.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&baseline, &QProcess::readyRead, &baseline, [&] { output += baseline.readAll(); });
    QElapsedTimer clock;
    gaps.Start();
    clock.start();
    baseline.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(floodCommand)});
    Run run;
    run.complete = RunUntil([&] { return baseline.state() == QProcess::NotRunning; });
    output += baseline.readAll();
    run.milliseconds = clock.elapsed();
    run.longestGap = gaps.Stop();
    return run;
}

// The developer timer window with the system's interpreter, shown offscreen; a new opening for each run.
Run RunWindow(qint64 outputBytes)
{
    GapMeter gaps;
    QtWindowServices services;
    ProgramState state;
    DeveloperTimerWindow window(services, state);
    window.OnCreate();
    window.show();
    Run run;
    const QString banner = QDir::homePath() + u'\n';
    if (!RunUntil([&] { return window.commandLog->toPlainText() == banner; }, 30000))
        return run;
    // Everything the log holds once the flood is in: the banner, the echoed command line, the output.
    const qint64 expectedBytes = banner.size() + qstrlen(floodCommand) + 1 + outputBytes;
    qint64 loggedBytes = banner.size();
    QObject::connect(state.shell.get(), &CommandShell::OutputArrived, &window,
                     [&](const Text &text) { loggedBytes += text.size(); });
    QElapsedTimer clock;
    gaps.Start();
    clock.start();
    state.shell->SendCommand(floodCommand);
    const bool arrived = RunUntil([&] { return loggedBytes >= expectedBytes; });
    run.milliseconds = clock.elapsed();
    run.longestGap = gaps.Stop();
    run.complete =
        arrived && loggedBytes == expectedBytes && window.commandLog->Contents().endsWith("\n2999999\n3000000\n");
    run.residentMegabytes = ResidentMegabytes();
    window.OnDestroy();
    return run;
}

qint64 Median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int runs = 5;

    QByteArray output;
    QList<qint64> baselineTimes, baselineGaps;
    for (int i = 0; i < runs; ++i) {
        const Run run = RunBaseline(output);
        if (!run.complete)
            return 1;
        baselineTimes.append(run.milliseconds);
        baselineGaps.append(run.longestGap);
    }
    const double baselineRss = ResidentMegabytes();

    QList<qint64> times, gaps;
    bool complete = true;
    double rss = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = RunWindow(output.size());
        complete = complete && run.complete;
        times.append(run.milliseconds);
        gaps.append(run.longestGap);
        rss = std::max(rss, run.residentMegabytes);
    }

    const qint64 ours = Median(times);
    const qint64 baseline = Median(baselineTimes);
    std::printf("command log, %.1f MB of output (median of %d): %lld ms; baseline QProcess into memory: %lld ms; "
                "ratio %.2f (goal <= 3)%s\n",
                output.size() / 1e6, runs, static_cast<long long>(ours), static_cast<long long>(baseline),
                baseline > 0 ? double(ours) / double(baseline) : 0.0, complete ? "" : " INCOMPLETE");
    std::printf("longest gap of a 10 ms timer during the flood (median of %d): %lld ms; baseline: %lld ms "
                "(goal <= 100)\n",
                runs, static_cast<long long>(Median(gaps)), static_cast<long long>(Median(baselineGaps)));
    std::printf("resident memory with a full log open: %.0f MB; after the baseline alone: %.0f MB\n", rss, baselineRss);
    return complete ? 0 : 1;
}
