// What the program's look costs at start: a labelled window up to its first paint with and without the
// program's set-up (interface font, Qt's Chinese translations), started in turns; medians of the runs.
#include "../benchstats.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from exec to the first paint and resident megabytes then; false when the probe failed.
bool Run(bool setUp, double &milliseconds, double &megabytes)
{
    QProcess process;
    const long long started = MonotonicNanoseconds();
    process.start(QStringLiteral(APPSETUP_PROBE), setUp ? QStringList{QStringLiteral("--setup")} : QStringList{});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    long long shown = 0;
    long kilobytes = 0;
    if (std::sscanf(process.readAllStandardOutput().constData(), "shown %lld %ld", &shown, &kilobytes) != 2)
        return false;
    milliseconds = (shown - started) / 1e6;
    megabytes = kilobytes / 1024.0;
    return true;
}


} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<double> times[2], memory[2];
    double milliseconds = 0, megabytes = 0;
    // One unmeasured start of each fills the caches.
    for (bool setUp : {false, true})
        if (!Run(setUp, milliseconds, megabytes))
            return 1;
    for (int run = 0; run < runs; ++run)
        for (int setUp = 0; setUp < 2; ++setUp) {
            if (!Run(setUp == 1, milliseconds, megabytes)) {
                std::fprintf(stderr, "the probe did not report its window\n");
                return 1;
            }
            times[setUp].push_back(milliseconds);
            memory[setUp].push_back(megabytes);
        }
    const char *names[] = {"labelled window", "labelled window after the program's set-up"};
    for (int setUp = 0; setUp < 2; ++setUp)
        std::printf("start-up to first paint, %-44s %6.1f ms, %5.1f MB resident (medians of %d)\n", names[setUp],
                    Median(times[setUp]), Median(memory[setUp]), runs);
    std::printf("the program's set-up adds %.1f ms and %.1f MB (%.2fx time)\n", Median(times[1]) - Median(times[0]),
                Median(memory[1]) - Median(memory[0]), Median(times[1]) / Median(times[0]));
    return 0;
}
