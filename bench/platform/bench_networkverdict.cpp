// The network test as the program runs it at start, four ways in turns, 15 runs each; medians:
// - the page alone (no system bus: the kernel's check, then a 204 from the loopback server), the floor;
// - the network manager saying "full" with its check on: no page request;
// - the manager saying "unknown": its answer, then the page;
// - a bus daemon that never answers: the greeting's time-out, then the page.
// Each manager run has a bus of its own, so every verdict pays for its connection, as the first test of a
// program's start does. The test runs on a worker thread while this one runs the fake manager.

#include "net/networktest.h"
#include "platform/platform.h"
#include "platform/systemconnectivity.h"
#include "support/fakenetworkmanager.h"
#include "support/loopbackhttpserver.h"
#include "support/privatebus.h"
#include "../benchstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Milliseconds of one network test on a worker thread, or -1 when its verdict is not the expected one.
double TimedTest(const NetworkTest &test, bool expected)
{
    QEventLoop loop;
    bool verdict = false;
    QElapsedTimer timer;
    timer.start();
    std::thread worker([&] {
        verdict = RunNetworkTest(test);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    worker.join();
    return verdict == expected ? elapsed : -1;
}

double WithManager(const NetworkTest &test, uint connectivity, bool expected)
{
    double elapsed = -1;
    {
        PrivateBus bus;
        FakeNetworkManager manager(bus.Address(), FakeNetworkManager::Properties(connectivity));
        if (!manager.IsRegistered())
            return -1;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().toUtf8());
        elapsed = TimedTest(test, expected);
    }
    // The bus library notices the daemon's end on its own thread; that is not the next run's cost.
    QEventLoop settling;
    QTimer::singleShot(50, &settling, &QEventLoop::quit);
    settling.exec();
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    LoopbackHttpServer server;
    server.reply("/generate_204", LoopbackHttpServer::Response::Http("HTTP/1.1 204 No Content", {}, {}));
    const NetworkTest test{.systemVerdict = &SystemConnectivity,
                           .systemReportsConnection = &PlatformReportsConnection,
                           .pageUrl = server.url("/generate_204")};
    QTemporaryDir folder;
    const QByteArray missing = "unix:path=" + QFile::encodeName(folder.filePath("none"));
    const HungBus hung;
    if (hung.Address().isEmpty())
        return 1;

    std::vector<double> pageOnly, full, unknown, silentBus;
    for (int run = 0; run < runs; ++run) {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", missing);
        pageOnly.push_back(TimedTest(test, true));
        full.push_back(WithManager(test, 4, true));
        unknown.push_back(WithManager(test, 0, true));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", hung.Address().toUtf8());
        silentBus.push_back(TimedTest(test, true));
        for (const std::vector<double> *side : {&pageOnly, &full, &unknown, &silentBus})
            if (side->back() < 0) {
                std::fprintf(stderr, "run %d: a network test gave the wrong verdict\n", run);
                return 1;
            }
    }
    const double floor = Median(pageOnly);
    std::printf("network test: page alone (no bus) %.2f ms; manager \"full\" %.2f ms (%.2fx), \"unknown\" then page "
                "%.2f ms (%.2fx), silent bus then page %.2f ms (%.2fx); page requests %d (median of %d)\n",
                floor, Median(full), Median(full) / floor, Median(unknown), Median(unknown) / floor, Median(silentBus),
                Median(silentBus) / floor, server.requestCount(), runs);
    return 0;
}
