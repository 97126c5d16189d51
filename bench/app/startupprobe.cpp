/*
 * Prints "shown <CLOCK_MONOTONIC nanoseconds> <resident kB>" once a window is first painted, or on
 * request, and then ends the event loop. ReportWhenShown attaches a FirstPaint filter to the
 * window. That filter's first Paint event calls ReportNow, which queues the print for the next
 * loop turn. The benchmark runners parse this line and subtract their own CLOCK_MONOTONIC start
 * time from it.
 */
#include "startupprobe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Reads VmRSS in kB from /proc/self/status, or returns -1 if the file can't be opened or has no
// such line; strtol skips the spaces after the colon and stops at " kB".
long ResidentKilobytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kilobytes = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kilobytes;
}

class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            // A second paint can arrive before the queued report runs, so the flag keeps it to one
            // report.
            seen = true;
            // After the paint event the whole window is drawn and flushed; report from the next loop turn.
            ReportNow();
        }
        // The event is never consumed, so the window still paints normally.
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen = false;
};

} // namespace

void ReportNow()
{
    QTimer::singleShot(0, qApp, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("shown %lld %ld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    ResidentKilobytes());
        std::fflush(stdout);
        QApplication::exit(0);
    });
}

void ReportWhenShown(QWidget &window)
{
    // The filter is a child of the window, so the window deletes it.
    window.installEventFilter(new FirstPaint(&window));
}
