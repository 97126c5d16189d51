#pragma once

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

// The times of one kind of work, collected round by round so that several kinds run interleaved.
class TimeSeries {
public:
    void Time(const std::function<void()> &work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    double Median() const
    {
        std::vector<double> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    size_t Runs() const { return milliseconds.size(); }

private:
    std::vector<double> milliseconds;
};

// One field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
inline double StatusMegabytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// How far the process grew above its resident size at the start while the work ran: the kernel's peak is
// reset first (Linux's clear_refs), so earlier peaks do not count.
inline double PeakGrowthMegabytes(const std::function<void()> &work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const double before = StatusMegabytes("VmRSS");
    work();
    return StatusMegabytes("VmHWM") - before;
}
