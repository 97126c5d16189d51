// One HTTPS GET to a loopback server with a fresh libcurl handle, as every WebFetch call makes it: the system's
// authorities looked up by subject hash in its CA folder (what WebFetch does) beside the same exchange reading
// the system's whole CA bundle (libcurl's default, what each connection cost before). The test CA that signs the
// server is trusted by both as an extra file. The two take turns, 15 runs each; medians.

#include "net/tlstrust.h"
#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"
#include "../benchstats.h"

#include <QElapsedTimer>
#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

size_t Discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

bool Fetch(const QByteArray &url, const CaLocations &locations, const QByteArray &extraCaFile)
{
    CURL *easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    long status = 0;
    const bool ok = SetUpTrust(easy, locations, extraCaFile) && curl_easy_perform(easy) == CURLE_OK &&
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    curl_easy_cleanup(easy);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TestCertificates testCa;
    if (!testCa.Make()) {
        std::fprintf(stderr, "%s\n", qPrintable(testCa.error));
        return 1;
    }
    LoopbackHttpServer server(testCa.serverCertificate(), testCa.serverKey());
    server.reply("/", LoopbackHttpServer::Response::Http("HTTP/1.1 200 OK", {}, "ok"));
    const QByteArray extra = QFile::encodeName(testCa.caFile());
    const CaLocations folder = SystemCaLocations();
    const char *bundle = nullptr;
    if (CURL *probe = curl_easy_init()) {
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle);
        curl_easy_cleanup(probe);
    }
    if (folder.folder.isEmpty() || bundle == nullptr) {
        std::fprintf(stderr, "this system has no CA folder or no CA bundle to compare\n");
        return 1;
    }
    const CaLocations whole{.folder = {}, .bundle = bundle};
    std::vector<double> byFolder;
    std::vector<double> byBundle;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!Fetch(server.url("/"), folder, extra))
            return 1;
        byFolder.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        if (!Fetch(server.url("/"), whole, extra))
            return 1;
        byBundle.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("HTTPS exchange with a fresh handle, CA folder lookup (%s) %7.2f ms, whole CA bundle (%s) %7.2f ms, "
                "ratio %.2fx (median of %d)\n",
                folder.folder.constData(), Median(byFolder), bundle, Median(byBundle),
                Median(byFolder) / Median(byBundle), runs);
    return 0;
}
