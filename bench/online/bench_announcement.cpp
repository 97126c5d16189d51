// The announcement road end to end against the fake service on loopback (both requests, the checks of both
// texts, both parses, ParseDocumentTexts) beside its floor in the same rounds: the same two requests made with
// plain libcurl, the same answers read with QJsonDocument, and the two bare script engines that reading them
// through an engine would cost (plain data like this is now read without one). The parts of the road are timed
// in the same rounds, to show where the time goes.
#include "net/webfetch.h"
#include "online/documentreader.h"
#include "online/documenttexts.h"
#include "online/jsonbounds.h"
#include "roadtiming.h"
#include "script/jsondocument.h"
#include "support/fakedocumentservice.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <curl/curl.h>

#include <cstdio>

namespace {

constexpr int runs = 31;

// Serves as both the body and the header callback: it appends size * count bytes to the QByteArray
// behind target and returns that same count, since libcurl stops the transfer when a callback
// reports fewer bytes than it was given.
size_t Collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// One request on a connection of its own, as the reader makes them.
QByteArray CurlRequest(const QByteArray &url, const QByteArray &postBody, const QList<QByteArray> &headers,
                       QByteArray *responseHeaders)
{
    CURL *curl = curl_easy_init();
    QByteArray body;
    curl_slist *list = nullptr;
    for (const QByteArray &header : headers)
        list = curl_slist_append(list, header.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // An empty proxy string makes libcurl use no proxy even when the environment names one, so the
    // loopback request goes straight to the fake service.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, responseHeaders);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // A null postBody makes a GET; an empty but non-null one still makes a POST. The size is given
    // so libcurl does not measure the body with strlen.
    if (!postBody.isNull()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    }
    curl_easy_perform(curl);
    // The header list is freed only after the transfer, because libcurl reads it while performing.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return body;
}

struct PlainTexts {
    QString head;
    QString body;
    QString link;
};

// Cuts the id out of the page between "var docId = '" and "';\nvar viewToken". A page with "var
// docId = 'a7Kq2Lx9';\nvar viewToken" gives a7Kq2Lx9; if either marker is missing, the id is empty
// and a bare "docId=" is posted.
PlainTexts PlainRoad(const QByteArray &origin, const QByteArray &page)
{
    QByteArray pageHeaders;
    const QByteArray pageText = CurlRequest(page, QByteArray(), {}, &pageHeaders);
    const QByteArray left = "var docId = '";
    const qsizetype start = pageText.indexOf(left);
    const qsizetype end = start < 0 ? -1 : pageText.indexOf("';\nvar viewToken", start + left.size());
    const QByteArray id = end < 0 ? QByteArray() : pageText.mid(start + left.size(), end - start - left.size());
    QByteArray cookies;
    // Each "Set-Cookie: " line loses its 12-character prefix and keeps only name=value before the
    // first ';'. The pairs are joined with "; ", so "Set-Cookie: s=1; Path=/" and "Set-Cookie:
    // t=2" give "s=1; t=2".
    for (const QByteArray &line : pageHeaders.split('\n'))
        if (line.startsWith("Set-Cookie: "))
            cookies += (cookies.isEmpty() ? "" : "; ") + line.mid(12).split(';').first().trimmed();
    QByteArray viewHeaders;
    const QByteArray answer = CurlRequest(origin + "/api/document/view/get", "docId=" + id,
                                          {"Accept: application/json, text/javascript, */*; q=0.01",
                                           "Origin: " + origin, "X-Requested-With: XMLHttpRequest",
                                           "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
                                           "Referer: " + page, "Cookie: " + cookies},
                                          &viewHeaders);
    // The definition arrives as a JSON text inside a string, so it is parsed a second time below.
    // Any missing member yields an empty string and then an empty node array.
    const QString definition = QJsonDocument::fromJson(answer)
                                   .object()
                                   .value(QStringLiteral("data"))
                                   .toObject()
                                   .value(QStringLiteral("definition"))
                                   .toString();
    const QJsonArray nodes =
        QJsonDocument::fromJson(definition.toUtf8()).object().value(QStringLiteral("nodes")).toArray();
    // Returns the text of one child of one node. QJsonArray::at gives an undefined value outside
    // its bounds, so a missing node or child reads as an empty string.
    const auto childText = [&nodes](int node, int child) {
        return nodes.at(node)
            .toObject()
            .value(QStringLiteral("children"))
            .toArray()
            .at(child)
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    };
    PlainTexts texts;
    // Node 0 holds the head, node 1 the body lines, and node 2 the anchor that carries the link.
    texts.head = childText(0, 0);
    const QString anchor = childText(2, 0);
    const qsizetype href = anchor.indexOf(QStringLiteral("href=\""));
    const qsizetype close = href < 0 ? -1 : anchor.indexOf(QLatin1Char('"'), href + 6);
    if (close >= 0)
        texts.link = anchor.mid(href + 6, close - href - 6);
    const QJsonArray lines = nodes.at(1).toObject().value(QStringLiteral("children")).toArray();
    for (const auto &line : lines)
        texts.body += line.toObject().value(QStringLiteral("text")).toString() + QStringLiteral("\r\n");
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    FakeDocumentService service;
    if (!service.Start()) {
        std::fprintf(stderr, "cannot start the fake document service\n");
        return 1;
    }
    QList<QByteArray> lines;
    // Twelve numbered lines with markup and non-ASCII text, so that both roads convert text and
    // not just ASCII.
    for (int i = 1; i <= 12; ++i)
        lines.append("第" + QByteArray::number(i) + "条：Kelvaro公告的一行，带一些<b>标记</b>和文字。");
    service.SetDocument("ann", "a7Kq2Lx9",
                        FakeDocumentService::Outline("公告", lines, R"(<a href="https://dl.example/k.zip">下载</a>)"));
    DocumentService where;
    where.host = service.Host();
    where.origin = service.Origin();
    const QByteArray page = service.PageAddress("ann");

    // Both roads must read the same texts before their times mean anything.
    const DocumentTexts ours = ParseDocumentTexts(FetchDocumentDefinition(page, where));
    const PlainTexts plain = PlainRoad(service.Origin(), page);
    // An empty body is refused, so two reads that both fail do not count as matching.
    if (ours.body.isEmpty() || AnsiToQString(ours.body) != plain.body || AnsiToQString(ours.head) != plain.head ||
        AnsiToQString(ours.link) != plain.link) {
        std::fprintf(stderr, "the two roads read different texts\n");
        return 1;
    }

    // Fetched once, outside the rounds, so that the parse, the single JsonDocument and the check
    // time only local work and no requests.
    const Text definition = FetchDocumentDefinition(page, where);
    TimeSeries road;
    TimeSeries floor;
    TimeSeries fetch;
    TimeSeries parse;
    TimeSeries requests;
    TimeSeries oneParse;
    TimeSeries engines;
    TimeSeries checks;
    // Every series is timed once per run, in turn, so a slow moment of the machine spreads over
    // all of them. Each figure is then the median of its 31 times.
    for (int i = 0; i < runs; ++i) {
        road.Time([&] { ParseDocumentTexts(FetchDocumentDefinition(page, where)); });
        // The two bare engines stand for what reading the answers through an engine would cost,
        // and they are added to the floor on top of the plain requests.
        floor.Time([&] {
            QJSEngine first;
            QJSEngine second;
            PlainRoad(service.Origin(), page);
        });
        fetch.Time([&] { FetchDocumentDefinition(page, where); });
        parse.Time([&] { ParseDocumentTexts(definition); });
        // The second request carries the cookies the first one received. Its id is the same
        // "a7Kq2Lx9" given to SetDocument above.
        requests.Time([&] {
            WebFetchRequest first{.url = page};
            WebFetch(first);
            WebFetchRequest second{.url = service.Origin() + "/api/document/view/get",
                                   .method = 1,
                                   .bodyText = "docId=a7Kq2Lx9",
                                   .cookies = first.receivedCookies};
            WebFetch(second);
        });
        oneParse.Time([&] {
            JsonDocument document;
            document.Parse(definition);
        });
        engines.Time([] {
            QJSEngine first;
            QJSEngine second;
        });
        checks.Time([&] { IsBoundedJson(definition); });
    }
    std::printf("announcement road, loopback http (2 requests, 2 checks, 2 parses, ParseDocumentTexts): %.2f ms\n",
                road.Median());
    std::printf("floor, 2 bare QJSEngine + 2 plain libcurl requests + QJsonDocument: %.2f ms\n", floor.Median());
    // Above 1 means the road costs more than its floor.
    std::printf("ratio: %.2f (goal: at most 1.5); medians of %d interleaved runs\n", road.Median() / floor.Median(),
                runs);
    std::printf("  FetchDocumentDefinition %.2f ms, ParseDocumentTexts %.2f ms\n", fetch.Median(), parse.Median());
    std::printf("  the 2 WebFetch requests alone %.2f ms; one JsonDocument made and parsed %.2f ms\n",
                requests.Median(), oneParse.Median());
    std::printf("  2 bare QJSEngine %.2f ms; the JSON check of the definition %.3f ms\n", engines.Median(),
                checks.Median());
    curl_global_cleanup();
    return 0;
}
