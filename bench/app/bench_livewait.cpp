// What a window does while it waits on a peer that accepts and never answers, 15 runs interleaved with their
// baselines, medians: the longest gap of a 10 ms timer during the wait (beside the same timer in an idle loop),
// the close box to the transfer's end (beside plain libcurl woken by curl_multi_wakeup), and the processor time
// of an open launcher whose announcement waits on a silent service (beside a labelled window left open).
#include "../benchstats.h"

#include "app/mainwindow.h"
#include "app/programstate.h"
#include "app/qtwindowservices.h"
#include "net/transfercancel.h"
#include "net/webfetch.h"
#include "support/silentpeer.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <curl/curl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double ProcessorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void After(int milliseconds, const std::function<void()> &action)
{
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, qApp, action);
}

// Records the longest gap between the ticks of a 10 ms timer.
class TickGaps {
public:
    TickGaps()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, MillisecondsBetween(last, now));
            last = now;
        });
        last = Clock::now();
        timer.start(10);
    }
    double longest = 0;

private:
    QTimer timer;
    Clock::time_point last;
};

struct WaitFigures {
    double longestGap = 0;
    double closeToEnd = 0;
};

// A request to the silent peer in a waiting window, closed after 500 ms.
WaitFigures WaitOnSilentPeer(QtWindowServices &services, const SilentPeer &peer)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    TickGaps gaps;
    Clock::time_point closed;
    Clock::time_point ended;
    After(500, [&] {
        closed = Clock::now();
        window.close();
    });
    services.WaitForTransfer(&window, true, [&](const TransferCancel &cancel) {
        WebFetchRequest request{.url = peer.url("/never"), .timeoutSeconds = 30, .cancel = &cancel};
        WebFetch(request);
        ended = Clock::now();
    });
    return {gaps.longest, MillisecondsBetween(closed, ended)};
}

// The same 500 ms in an idle loop.
double IdleGap()
{
    TickGaps gaps;
    QEventLoop loop;
    After(500, [&] { loop.quit(); });
    loop.exec();
    return gaps.longest;
}

// The least a cancel can cost: a plain libcurl multi transfer to the silent peer, woken from another thread.
double PlainWakeup(const SilentPeer &peer)
{
    CURL *easy = curl_easy_init();
    CURLM *multi = curl_multi_init();
    const QByteArray url = peer.url("/never");
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
    curl_multi_add_handle(multi, easy);
    std::atomic<bool> stop{false};
    Clock::time_point ended;
    std::thread worker([&] {
        int running = 1;
        while (running > 0 && !stop) {
            curl_multi_perform(multi, &running);
            if (!stop)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        ended = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Clock::time_point woken = Clock::now();
    stop = true;
    curl_multi_wakeup(multi);
    worker.join();
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return MillisecondsBetween(woken, ended);
}

// Percent of a core spent over one second by a window that has been open for a moment.
double BusyPercent(QWidget &window, const std::function<void()> &open)
{
    QEventLoop loop;
    double startProcessor = 0;
    Clock::time_point startWall;
    double percent = 0;
    After(300, [&] {
        startProcessor = ProcessorMilliseconds();
        startWall = Clock::now();
    });
    After(1300, [&] {
        percent = 100.0 * (ProcessorMilliseconds() - startProcessor) / MillisecondsBetween(startWall, Clock::now());
        window.close();
        loop.quit(); // leaves once the launcher's read, nested inside, has ended too
    });
    open();
    loop.exec();
    return percent;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    SilentPeer peer;
    if (!peer.isListening()) {
        std::fprintf(stderr, "no silent peer\n");
        return 1;
    }
    QtWindowServices services;
    services.networkTest.systemReportsConnection = [] { return true; };
    services.networkTest.pageUrl = peer.url("/generate_204");
    ProgramState state;
    state.documentService.origin = peer.url("");
    state.documentService.host = "127.0.0.1:" + Text::number(peer.port());
    state.documentService.announcementPage = peer.url("/doc/ann");

    std::vector<double> gap, idleGap, closeToEnd, plainWakeup, launcherBusy, labelBusy;
    for (int run = 0; run < runs; ++run) {
        const WaitFigures wait = WaitOnSilentPeer(services, peer);
        gap.push_back(wait.longestGap);
        closeToEnd.push_back(wait.closeToEnd);
        idleGap.push_back(IdleGap());
        plainWakeup.push_back(PlainWakeup(peer));
        {
            MainWindow launcher(services, state);
            launcherBusy.push_back(BusyPercent(launcher, [&] { launcher.Open(); }));
        }
        {
            QWidget window;
            window.resize(377, 459);
            (new QLabel(QStringLiteral("欢迎使用Kelvaro"), &window))->setGeometry(88, 48, 240, 32);
            labelBusy.push_back(BusyPercent(window, [&] { window.show(); }));
        }
    }
    std::printf("longest gap of a 10 ms timer while a request waits on a silent peer: %.1f ms (worst %.1f), "
                "idle loop %.1f ms; goal 50 ms (median of %d)\n",
                Median(gap), *std::max_element(gap.begin(), gap.end()), Median(idleGap), runs);
    std::printf("close box to the transfer's end: %.2f ms (worst %.2f), plain libcurl woken by curl_multi_wakeup "
                "%.2f ms; goal 100 ms (median of %d)\n",
                Median(closeToEnd), *std::max_element(closeToEnd.begin(), closeToEnd.end()), Median(plainWakeup),
                runs);
    std::printf("open launcher waiting on a silent service: %.2f %% of a core, labelled window open %.2f %%; "
                "goal 1 %% (median of %d)\n",
                Median(launcherBusy), Median(labelBusy), runs);
    return 0;
}
