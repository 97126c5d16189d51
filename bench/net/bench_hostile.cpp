// WebFetch against peers that misbehave, each on a loopback server: wall time of the call beside its configured
// time-out, and how far the call raised the process's peak resident memory. A sane 10 KB page is the reference
// row. Rows take turns (A, B, C ... A, B, C ...); medians of the runs.
// Goal: no call holds the calling thread more than 2 s beyond its time-out, none grows the process by 256 MB.

#include "net/webfetch.h"
#include "support/loopbackhttpserver.h"
#include "../benchstats.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using Response = LoopbackHttpServer::Response;

namespace {

struct Row {
    const char *name;
    Response response;
    int timeoutSeconds;
    std::vector<double> milliseconds{};
    std::vector<double> growthMegabytes{};
};

// Kilobytes of a line of /proc/self/status ("VmRSS:", "VmHWM:").
long StatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return std::atol(line.constData() + std::strlen(field));
    return 0;
}

// Resets the peak to the present resident size, so the next peak is the call's own.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QByteArray page;
    while (page.size() < 10 * 1024)
        page += "<p>countdown</p>";
    std::vector<Row> rows = {
        {"sane 10 KB page", Response::Http("HTTP/1.1 200 OK", {"Content-Type: text/html"}, page), 2},
        {"raw bytes, no HTTP", Response::Raw(QByteArray("\x00\xE4\xB8 no HTTP\r\n\r\n\xFF", 16)), 2},
        {"head dripped, 10 B/s", Response::Endless("HTTP/1.1 200 OK\r\nX-Slow: ", "a", 100), 2},
        {"endless head", Response::Endless("HTTP/1.1 200 OK\r\n", "X-More: " + QByteArray(1000, 'x') + "\r\n", 0), 2},
        {"body dripped, 10 B/s", Response::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "b", 100), 2},
        {"endless body", Response::Endless("HTTP/1.1 200 OK\r\n\r\n", QByteArray(65536, 'c'), 0), 2},
        {"header value ending in a lead byte",
         Response::Raw("HTTP/1.1 200 OK\r\nX-Cut: \xE4\r\nSet-Cookie: sid=1\r\nContent-Length: 2\r\n\r\nok"), 2},
    };
    LoopbackHttpServer server;
    for (size_t i = 0; i < rows.size(); ++i)
        server.reply("/" + QByteArray::number(static_cast<int>(i)), rows[i].response);
    for (int run = 0; run < runs; ++run)
        for (size_t i = 0; i < rows.size(); ++i) {
            WebFetchRequest request{.url = server.url("/" + QByteArray::number(static_cast<int>(i))),
                                    .timeoutSeconds = rows[i].timeoutSeconds};
            ResetPeak();
            const long before = StatusKilobytes("VmRSS:");
            QElapsedTimer timer;
            timer.start();
            WebFetch(request);
            rows[i].milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            rows[i].growthMegabytes.push_back((StatusKilobytes("VmHWM:") - before) / 1024.0);
        }
    for (const Row &row : rows) {
        const double worst = *std::max_element(row.growthMegabytes.begin(), row.growthMegabytes.end());
        std::printf("hostile peer %-36s %8.1f ms (time-out %d s, goal < %d ms); peak growth %6.1f MB, worst %6.1f MB "
                    "(goal < 256 MB; median of %d)\n",
                    row.name, Median(row.milliseconds), row.timeoutSeconds, row.timeoutSeconds * 1000 + 2000,
                    Median(row.growthMegabytes), worst, runs);
    }
    return 0;
}
