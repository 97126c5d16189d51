// Command-log throughput: a command printing 22.9 MB runs through the developer timer's interpreter into the
// log of a shown (offscreen) window, beside the same output read through a bare QProcess into memory, the runs
// interleaved. A 10 ms timer runs meanwhile; its longest gap tells how well the window keeps responding. Then
// a flood without end (yes, for a few seconds) shows that the log's memory stays flat.

#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "platform/platform.h"
#include "timers/commandlogview.h"
#include "timers/commandshell.h"
#include "timers/developertimerwindow.h"
#include "../benchstats.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char *const floodCommand = "seq 1 3000000";
constexpr int floodSeconds = 5;
const QString endlessFlood = QStringLiteral("timeout %1 yes").arg(floodSeconds);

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

// Processor time this program has used, user and system, in milliseconds.
qint64 CpuMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Resident memory with the heap's free pages handed back first, so that what earlier runs freed does not
// hide what this one holds.
double ResidentMegabytes()
{
    ::malloc_trim(0);
    return PlatformResidentBytes() / 1e6;
}

struct Run {
    qint64 milliseconds = 0;
    qint64 cpuMilliseconds = 0;
    qint64 longestGap = 0;
    bool complete = false;
    qint64 bytes = 0;
    // Resident memory above the empty window with the output in the log, and at points of an endless flood.
    double residentGrowthMegabytes = 0;
    QList<double> residentMegabytes;
};

Run RunBaseline(const QString &command, QByteArray *output)
{
    GapMeter gaps;
    if (output)
        output->clear();
    QProcess baseline;
    baseline.setProcessChannelMode(QProcess::MergedChannels);
    Run run;
    QObject::connect(&baseline, &QProcess::readyRead, &baseline, [&] {
        const QByteArray piece = baseline.readAll();
        run.bytes += piece.size();
        if (output)
            *output += piece;
    });
    QElapsedTimer clock;
    gaps.Start();
    clock.start();
    const qint64 cpuBefore = CpuMilliseconds();
    baseline.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    run.complete = RunUntil([&] { return baseline.state() == QProcess::NotRunning; });
    run.bytes += baseline.bytesAvailable();
    run.milliseconds = clock.elapsed();
    run.cpuMilliseconds = CpuMilliseconds() - cpuBefore;
    run.longestGap = gaps.Stop();
    return run;
}

QByteArray Prompt(const QString &folder)
{
    return folder.toUtf8() + (::geteuid() == 0 ? "# " : "$ ");
}

// The developer timer window with the system's interpreter, shown offscreen; a new opening for each run.
// Ends when the log ends with the given text, or with sampling memory every second for an endless flood.
Run RunWindow(const QString &command, const QByteArray &expectedEnd, bool sampleMemory)
{
    GapMeter gaps;
    QtWindowServices services;
    ProgramState state;
    DeveloperTimerWindow window(services, state);
    window.OnCreate();
    window.show();
    Run run;
    const QByteArray prompt = Prompt(QDir::homePath());
    if (!RunUntil([&] { return window.commandLog->Contents().endsWith(prompt); }, 30000))
        return run;
    const double emptyWindow = ResidentMegabytes();
    QObject::connect(state.shell.get(), &CommandShell::OutputArrived, &window,
                     [&](const QByteArray &text) { run.bytes += text.size(); });
    QElapsedTimer clock;
    QElapsedTimer sample;
    gaps.Start();
    clock.start();
    sample.start();
    const qint64 cpuBefore = CpuMilliseconds();
    state.shell->SendCommand(command);
    const QByteArray end = expectedEnd + prompt;
    run.complete = RunUntil([&] {
        if (sampleMemory && sample.elapsed() >= 1000) {
            sample.restart();
            run.residentMegabytes.append(PlatformResidentBytes() / 1e6);
        }
        return window.commandLog->Contents().endsWith(end);
    });
    run.milliseconds = clock.elapsed();
    run.cpuMilliseconds = CpuMilliseconds() - cpuBefore;
    run.longestGap = gaps.Stop();
    run.residentGrowthMegabytes = ResidentMegabytes() - emptyWindow;
    window.OnDestroy();
    return run;
}


} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("KELVARO_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("KELVARO_BENCH_RUNS")
                         : 15;
    const QString flood = QString::fromLatin1(floodCommand);

    // The flood: A, B, A, B ...
    QByteArray output;
    QList<qint64> baselineTimes, baselineGaps, times, gaps, baselineCpu, cpu;
    QList<double> growths;
    bool complete = true;
    for (int i = 0; i < runs; ++i) {
        const Run baseline = RunBaseline(flood, &output);
        complete = complete && baseline.complete;
        baselineTimes.append(baseline.milliseconds);
        baselineCpu.append(baseline.cpuMilliseconds);
        baselineGaps.append(baseline.longestGap);
        const Run run = RunWindow(flood, "\n2999999\n3000000\n", false);
        complete = complete && run.complete;
        times.append(run.milliseconds);
        cpu.append(run.cpuMilliseconds);
        gaps.append(run.longestGap);
        growths.append(run.residentGrowthMegabytes);
    }
    const double megabytes = output.size() / 1e6;
    // The log alone: the same output appended in the interpreter's 260-byte pieces.
    QList<qint64> appendTimes;
    for (int i = 0; i < 5; ++i) {
        CommandLogView view;
        view.resize(368, 224);
        view.show();
        QElapsedTimer clock;
        clock.start();
        for (qsizetype at = 0; at < output.size(); at += CommandShell::chunkBytes)
            view.Append(output.mid(at, CommandShell::chunkBytes));
        appendTimes.append(clock.elapsed());
    }
    std::printf("appending the output to a bare log in 260-byte pieces (median of 5): %lld ms\n",
                static_cast<long long>(Median(appendTimes)));
    const qint64 ours = Median(times);
    const qint64 baseline = Median(baselineTimes);
    std::printf("command log, %.1f MB of output (median of %d, interleaved): %lld ms; baseline QProcess into memory: "
                "%lld ms; ratio %.2f (goal <= 2.5)%s\n",
                megabytes, runs, static_cast<long long>(ours), static_cast<long long>(baseline),
                baseline > 0 ? double(ours) / double(baseline) : 0.0, complete ? "" : " INCOMPLETE");
    std::printf("processor time of the program for the same (median of %d): %lld ms; baseline: %lld ms; ratio %.2f\n",
                runs, static_cast<long long>(Median(cpu)), static_cast<long long>(Median(baselineCpu)),
                Median(baselineCpu) > 0 ? double(Median(cpu)) / double(Median(baselineCpu)) : 0.0);
    std::printf(
        "longest gap of a 10 ms timer during the flood (median of %d): %lld ms, worst %lld ms; baseline: %lld ms "
        "(goal <= 100)\n",
        runs, static_cast<long long>(Median(gaps)), static_cast<long long>(*std::max_element(gaps.begin(), gaps.end())),
        static_cast<long long>(Median(baselineGaps)));
    std::printf("resident memory of the full log above the empty window (median of %d): %.1f MB, %.2f times the output "
                "(goal <= 2), worst %.1f MB\n",
                runs, Median(growths), Median(growths) / megabytes, *std::max_element(growths.begin(), growths.end()));

    // The endless flood, bounded here by time: A, B, A, B ...
    constexpr int floodRuns = 3;
    QList<qint64> floodGaps, baselineFloodGaps;
    QList<double> rates, baselineRates, firstSamples, lastSamples;
    for (int i = 0; i < floodRuns; ++i) {
        const Run baselineRun = RunBaseline(endlessFlood, nullptr);
        baselineFloodGaps.append(baselineRun.longestGap);
        baselineRates.append(baselineRun.bytes / 1e3 / std::max<qint64>(1, baselineRun.milliseconds));
        const Run run = RunWindow(endlessFlood, "y\n", true);
        complete = complete && run.complete && run.residentMegabytes.size() >= 2;
        floodGaps.append(run.longestGap);
        rates.append(run.bytes / 1e3 / std::max<qint64>(1, run.milliseconds));
        if (run.residentMegabytes.size() >= 2) {
            firstSamples.append(run.residentMegabytes.first());
            lastSamples.append(run.residentMegabytes.last());
        }
    }
    std::printf("endless flood (%s, median of %d, interleaved): %.0f MB/s into the log, %.0f MB/s baseline QProcess "
                "read and dropped\n",
                qPrintable(endlessFlood), floodRuns, Median(rates), Median(baselineRates));
    std::printf("endless flood: longest gap of a 10 ms timer %lld ms (goal <= 100), baseline %lld ms; resident memory "
                "after 1 s %.0f MB, at the end %.0f MB (log capacity %.0f MB)\n",
                static_cast<long long>(Median(floodGaps)), static_cast<long long>(Median(baselineFloodGaps)),
                firstSamples.isEmpty() ? 0.0 : Median(firstSamples), lastSamples.isEmpty() ? 0.0 : Median(lastSamples),
                CommandLogView::defaultCapacity / 1e6);
    return complete ? 0 : 1;
}
