// Wall time and peak resident growth of reading each hostile definition (Parse and the outline's reads), each
// run in a process of its own so that one row's peak does not hide the next; an ordinary definition is the
// baseline, run the same way in the same run.
#include "script/jsondocument.h"
#include "support/hostiledefinitions.h"
#include "../benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

const Text Ordinary =
    "{\"nodes\":[{\"children\":[{\"text\":\"v2.1\"}]},{\"children\":[{\"text\":\"a\"},{\"text\":\"b\"}]},"
    "{\"children\":[{\"text\":\"<a href=\\\"https://d.example/k\\\">k</a>\"}]}]}";

// One read in this process: prints the milliseconds and the growth of the peak resident memory.
int ReadOne(int row)
{
    const QList<HostileDefinition> rows = HostileDefinitions();
    const Text text = row < 0 ? Ordinary : rows.at(row).text;
    const double before = ResidentMegabytes();
    QElapsedTimer timer;
    timer.start();
    JsonDocument document;
    document.Parse(text);
    ReadOutline(document);
    std::printf("%.1f %.1f\n", timer.nsecsElapsed() / 1e6, PeakResidentMegabytes() - before);
    return 0;
}


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--row")
        return ReadOne(QByteArray(argv[2]).toInt());

    const QList<HostileDefinition> rows = HostileDefinitions();
    constexpr int Runs = 3;
    const auto measure = [](int row, std::vector<double> &times, double &growth) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--row"_qs, QString::number(row)});
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 2)
            return false;
        times.push_back(figures[0].toDouble());
        growth = std::max(growth, figures[1].toDouble());
        return true;
    };
    bool allMet = true;
    for (int row = 0; row < rows.size(); ++row) {
        std::vector<double> times, baseTimes;
        double growth = 0, baseGrowth = 0;
        // Interleaved with the ordinary definition, so that both see the same load.
        for (int run = 0; run < Runs; ++run) {
            if (!measure(row, times, growth)) {
                std::printf("%s: the read crashed or did not end\n", rows[row].name);
                return 1;
            }
            measure(-1, baseTimes, baseGrowth);
        }
        const double time = Median(times);
        const bool met = time <= 2000 && growth <= 256;
        allMet = allMet && met;
        std::printf("hostile %-55s %7.0f ms median of %d, peak growth %6.1f MB (ordinary definition: %.1f ms, "
                    "%.1f MB); goal <= 2000 ms, <= 256 MB: %s\n",
                    rows[row].name, time, Runs, growth, Median(baseTimes), baseGrowth, met ? "met" : "NOT met");
    }
    return allMet ? 0 : 1;
}
