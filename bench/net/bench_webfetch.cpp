// 500 sequential GETs of a 10 KB page from a loopback server: WebFetch beside a plain libcurl loop that opens a
// new connection for every request and sends the same request lines, in the same run, taking turns request by request.
// Five rounds; the median round of each side is shown.

#include "net/webfetch.h"
#include "support/loopbackhttpserver.h"
#include "../benchstats.h"

#include <curl/curl.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int requestCount = 500;
constexpr int rounds = 5;

size_t Collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// The header lines WebFetch sends for a plain GET, so that both sides put the same request on the wire.
curl_slist *SameHeaderLines(const QByteArray &url)
{
    curl_slist *lines = nullptr;
    for (const QByteArray &line : BuildRequestHeaderBlock(WebFetchRequest{.url = url}).split('\n'))
        lines = curl_slist_append(lines, line.trimmed().constData());
    // Without it libcurl adds an "Accept: */*" of its own, which WebFetch leaves out when the block has one.
    return curl_slist_append(lines, "Accept:");
}

bool PlainCurlGet(const QByteArray &url, curl_slist *headerLines, qsizetype expectedSize)
{
    CURL *easy = curl_easy_init();
    QByteArray body;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerLines);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    const bool ok = curl_easy_perform(easy) == CURLE_OK && body.size() == expectedSize;
    curl_easy_cleanup(easy);
    return ok;
}

bool WebFetchGet(const QByteArray &url, qsizetype expectedSize)
{
    WebFetchRequest request{.url = url};
    WebFetch(request);
    return request.responseBytes.size() == expectedSize && request.statusText == "200 OK";
}

} // namespace

int main()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QByteArray page = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                      "<title>kelvaro</title></head><body>";
    while (page.size() < 10 * 1024 - 14)
        page += "<p>countdown</p>";
    page.resize(10 * 1024 - 14);
    page += "</body></html>";

    LoopbackHttpServer server;
    server.reply("/page", LoopbackHttpServer::Response::Http("HTTP/1.1 200 OK", {"Content-Type: text/html"}, page));
    const QByteArray url = server.url("/page");
    curl_slist *headerLines = SameHeaderLines(url);

    std::vector<double> webFetchTimes;
    std::vector<double> curlTimes;
    bool allOk = true;
    for (int i = 0; i < 20; ++i)
        allOk = WebFetchGet(url, page.size()) && PlainCurlGet(url, headerLines, page.size()) && allOk;
    const QList<LoopbackHttpServer::Request> warmUp = server.requests();
    const bool sameRequests = warmUp.size() >= 2 && warmUp.at(warmUp.size() - 2).raw == warmUp.last().raw;
    server.clearRequests();
    // The two sides take turns request by request, so a busy machine slows both alike. Besides the total of the
    // median round, the median single request is shown: a stall of the machine lands on one side only.
    std::vector<double> webFetchEach;
    std::vector<double> curlEach;
    for (int round = 0; round < rounds; ++round) {
        qint64 webFetchNs = 0;
        qint64 curlNs = 0;
        QElapsedTimer timer;
        for (int i = 0; i < requestCount; ++i) {
            timer.start();
            allOk = WebFetchGet(url, page.size()) && allOk;
            const qint64 webFetchOne = timer.nsecsElapsed();
            timer.start();
            allOk = PlainCurlGet(url, headerLines, page.size()) && allOk;
            const qint64 curlOne = timer.nsecsElapsed();
            webFetchNs += webFetchOne;
            curlNs += curlOne;
            webFetchEach.push_back(webFetchOne / 1e3);
            curlEach.push_back(curlOne / 1e3);
        }
        webFetchTimes.push_back(webFetchNs / 1e6);
        curlTimes.push_back(curlNs / 1e6);
    }
    const double webFetchMs = Median(webFetchTimes);
    const double curlMs = Median(curlTimes);
    const double webFetchUs = Median(webFetchEach);
    const double curlUs = Median(curlEach);
    std::printf("webfetch  %d GETs of 10 KB: %8.1f ms (median request %.0f us)\n", requestCount, webFetchMs,
                webFetchUs);
    std::printf("libcurl   %d GETs of 10 KB: %8.1f ms (median request %.0f us, baseline)\n", requestCount, curlMs,
                curlUs);
    std::printf("ratio webfetch/libcurl, total: %.3f (goal: at most 1.15)\n", webFetchMs / curlMs);
    std::printf("ratio webfetch/libcurl, median request: %.3f\n", webFetchUs / curlUs);
    std::printf("both sides sent the same request bytes: %s\n", sameRequests ? "yes" : "no");
    if (!allOk)
        std::printf("some requests failed\n");
    curl_slist_free_all(headerLines);
    curl_global_cleanup();
    return allOk ? 0 : 1;
}
