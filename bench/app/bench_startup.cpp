// Time from exec to the first window on screen, and resident memory at that moment, started in turns, median of
// the runs. The launcher's first window beside a window with one Chinese label (and a bare Qt Widgets window);
// the launcher's whole start road (on screen, network test and announcement over HTTPS answered by the loopback
// document service) beside its floor (the labelled window after two plain libcurl HTTPS requests and one
// QJsonDocument parse).
#include "../benchstats.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Start {
    double milliseconds = 0;
    double megabytes = 0;
};

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Program {
    const char *name;
    const char *file;
    QStringList arguments;
};

bool Run(const Program &program, Start &start)
{
    QProcess process;
    const long long started = MonotonicNanoseconds();
    process.start(QString::fromLocal8Bit(program.file), program.arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s did not report its window:\n%s\n", program.name,
                     process.readAllStandardError().constData());
        return false;
    }
    long long shown = 0;
    long kilobytes = 0;
    if (std::sscanf(process.readAllStandardOutput().constData(), "shown %lld %ld", &shown, &kilobytes) != 2)
        return false;
    start.milliseconds = (shown - started) / 1e6;
    start.megabytes = kilobytes / 1024.0;
    return true;
}


} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // The launcher reads its announcement over HTTPS at start: the fake document service answers it on loopback,
    // with a test certificate authority that the launcher is told to trust beside the system's.
    QProcess documents;
    documents.start(QStringLiteral(STARTUP_DOCUMENTS), {QStringLiteral("--https")});
    QByteArray announced;
    while (announced.count('\n') < 2 && documents.waitForReadyRead(30000))
        announced += documents.readAll();
    int port = 0;
    char caFile[4096] = {};
    if (std::sscanf(announced.constData(), "port %d\nca %4095[^\n]", &port, caFile) != 2 || port <= 0) {
        std::fprintf(stderr, "the document service did not start\n");
        return 1;
    }
    const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(port);
    const Program programs[] = {
        {"bare Qt window", STARTUP_BARE, {}},
        {"bare window, one Chinese label", STARTUP_BARE, {QStringLiteral("--label")}},
        {"floor: labelled window, 2 HTTPS, JSON", STARTUP_BARE,
         {QStringLiteral("--label"), QStringLiteral("--online"), origin, QString::fromLocal8Bit(caFile)}},
        {"kelvaro launcher, first window", STARTUP_KELVARO, {origin, QString::fromLocal8Bit(caFile)}},
        {"kelvaro launcher, road done", STARTUP_KELVARO,
         {QStringLiteral("--road"), origin, QString::fromLocal8Bit(caFile)}},
    };
    constexpr int count = 5;
    constexpr int labelled = 1;
    constexpr int floor = 2;
    constexpr int firstWindow = 3;
    constexpr int road = 4;
    QList<double> times[count];
    QList<double> memory[count];
    Start start;
    // One unmeasured start of each fills the caches and writes the settings file once.
    for (const Program &program : programs)
        if (!Run(program, start))
            return 1;
    for (int run = 0; run < runs; ++run)
        for (int which = 0; which < count; ++which) {
            if (!Run(programs[which], start))
                return 1;
            times[which].append(start.milliseconds);
            memory[which].append(start.megabytes);
        }
    double time[count];
    double rss[count];
    for (int which = 0; which < count; ++which) {
        time[which] = Median(times[which]);
        rss[which] = Median(memory[which]);
    }
    for (int which = 0; which < count; ++which)
        std::printf("start-up time, exec to %-45s %6.1f ms, resident %5.1f MB (median of %d)\n",
                    programs[which].name, time[which], rss[which], runs);
    std::printf("first window: launcher / labelled window %.2fx (goal 1.3x); launcher / bare window %.2fx\n",
                time[firstWindow] / time[labelled], time[firstWindow] / time[0]);
    std::printf("start road: launcher / floor time %.2fx (goal 1.3x), memory %.2fx (goal 1.3x)\n",
                time[road] / time[floor], rss[road] / rss[floor]);
    documents.kill();
    documents.waitForFinished(10000);
    return 0;
}
