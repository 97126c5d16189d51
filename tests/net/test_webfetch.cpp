/*
 * Checks WebFetch against LoopbackHttpServer instances on the loopback interface, plain or with
 * certificates from TestCertificates. Each test fills a WebFetchRequest, calls WebFetch, then
 * compares both the returned text and the fields WebFetch writes back into the request
 * (statusText, responseHeaders, responseBytes, receivedCookies, cookies, redirectLocation) with
 * what the server recorded. The cases cover method codes, request bodies, the rules that shape
 * header lines, cookies, redirects and their limits, charset conversion, proxies and credentials,
 * time-outs and cancelling, misbehaving peers and certificate checks. Failures appear as numbered
 * status texts: 701 for an address rejected up front, 711 when the connection, proxy or
 * certificate fails, 712 when no usable response comes.
 */
#include "net/codepage.h"
#include "net/transfercancel.h"
#include "net/webfetch.h"
#include "support/loopbackhttpserver.h"
#include "support/testcertificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using Response = LoopbackHttpServer::Response;
Q_DECLARE_METATYPE(LoopbackHttpServer::Response)

namespace {

// The lines WebFetch adds when addDefaultHeaders is set, in the order the headerBlock rows expect
// them.
const QByteArray defaultUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const QByteArray defaultAccept = "Accept: text/html, application/xhtml+xml, */*";
const QByteArray defaultEncoding = "Accept-Encoding: gbk, GB2312";
const QByteArray defaultLanguage = "Accept-Language: zh-cn";
const QByteArray formType = "Content-Type: application/x-www-form-urlencoded";
const QByteArray noCache = "Cache-Control: no-cache";

// The header lines a request carried, without the Host line that names the loopback server.
QList<QByteArray> SentLines(const LoopbackHttpServer::Request &request)
{
    // The Host line carries the server's port, which changes with each server, so it is dropped
    // before comparing.
    QList<QByteArray> lines = request.headerLines;
    lines.removeIf([](const QByteArray &line) { return line.startsWith("Host: 127.0.0.1:"); });
    return lines;
}

// What a hostile peer leaves of the body.
enum Body { NoBody, CutShort, Capped };

// A 200 answer with the given header lines and body.
Response Page(const QList<QByteArray> &headerLines, const QByteArray &body)
{
    return Response::Http("HTTP/1.1 200 OK", headerLines, body);
}

} // namespace

class TestWebFetch : public QObject {
    Q_OBJECT
    TestCertificates testCa;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(testCa.Make(), qPrintable(testCa.error)); }

    void methods_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("verb");
        // Codes 0 to 7 pick a verb; 8 and -1 fall back to GET.
        const QList<QPair<int, QByteArray>> table = {{0, "GET"},     {1, "POST"},   {2, "HEAD"},  {3, "PUT"},
                                                     {4, "OPTIONS"}, {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"},
                                                     {8, "GET"},     {-1, "GET"}};
        // Each row is named after its method code.
        for (const auto &[method, verb] : table)
            QTest::addRow("%d", method) << method << verb;
    }
    void methods()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, verb);
        LoopbackHttpServer server;
        server.reply("/m", Page({}, "done"));
        WebFetchRequest request{.url = server.url("/m"), .method = method, .timeoutSeconds = 10};
        const Text result = WebFetch(request);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.lastRequest().method, verb);
        QCOMPARE(server.lastRequest().target, QByteArray("/m"));
        QCOMPARE(request.statusText, Text("200 OK"));
        // A HEAD response has no body, so the returned text is empty although the handler has one.
        QCOMPARE(result, verb == "HEAD" ? Text() : Text("done"));
    }

    void bodies()
    {
        LoopbackHttpServer server;
        // A body beyond a kilobyte goes out at once: no "Expect: 100-continue" pause, no line of the library's own.
        const QByteArray big(3000, 'b');
        // bodyBytes takes the place of bodyText, whose "ignored" never goes out; with defaults off
        // only Content-Length is added.
        WebFetchRequest request{
            .url = server.url("/p"), .method = 1, .bodyText = "ignored", .addDefaultHeaders = false, .bodyBytes = big};
        WebFetch(request);
        QCOMPARE(server.lastRequest().body, big);
        QCOMPARE(SentLines(server.lastRequest()), QList<QByteArray>{"Content-Length: 3000"});

        // Method 3 is PUT; the code-page text is sent as its bytes.
        WebFetchRequest text{.url = server.url("/p"), .method = 3, .bodyText = Ansi("中文=1")};
        WebFetch(text);
        QCOMPARE(server.lastRequest().method, QByteArray("PUT"));
        QCOMPARE(server.lastRequest().body, Ansi("中文=1"));

        // A GET may carry a body too; it gets no form type of the library's own.
        WebFetchRequest get{.url = server.url("/p"), .bodyText = "q=1", .addDefaultHeaders = false};
        WebFetch(get);
        QCOMPARE(server.lastRequest().method, QByteArray("GET"));
        QCOMPARE(server.lastRequest().body, QByteArray("q=1"));
        QCOMPARE(SentLines(server.lastRequest()), QList<QByteArray>{"Content-Length: 3"});
    }

    void timeouts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("milliseconds");
        // Zero and negative seconds both mean the 30 s default.
        QTest::newRow("0") << 0 << 30000;
        QTest::newRow("-5") << -5 << 30000;
        QTest::newRow("5") << 5 << 5000;
    }
    void timeouts()
    {
        QFETCH(int, seconds);
        QFETCH(int, milliseconds);
        QCOMPARE(TimeoutMilliseconds(seconds), milliseconds);
    }

    // A cancel from another thread ends an exchange with a server that never answers at once, not at its
    // 30 s time-out; one given before the start makes no request at all.
    void cancelEndsTheExchange_data()
    {
        QTest::addColumn<bool>("beforeTheStart");
        QTest::newRow("while waiting for the answer") << false;
        QTest::newRow("before the start") << true;
    }
    void cancelEndsTheExchange()
    {
        QFETCH(bool, beforeTheStart);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.reply("/silent", LoopbackHttpServer::Response::Hang());
        TransferCancel cancel;
        // A cancel set before the start means the loop below is skipped and the second Cancel
        // comes at once.
        if (beforeTheStart)
            cancel.Cancel();
        // Once the request has reached the server (or after 10 s, which then fails below).
        std::thread canceller([&] {
            // Polls every 5 ms until the server has the request, giving up after 10 s.
            for (int waited = 0; server.requestCount() == 0 && !beforeTheStart && waited < 10000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancel.Cancel();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        WebFetchRequest request{.url = server.url("/silent"), .timeoutSeconds = 30, .cancel = &cancel};
        // A cancelled exchange returns empty text and writes no response headers.
        QCOMPARE(WebFetch(request), Text());
        canceller.join();
        // Far below the 30 s time-out, so only the cancel can have ended the wait.
        QVERIFY(elapsed.elapsed() < 10000);
        QVERIFY(request.responseHeaders.isEmpty());
        // A cancel before the start never reaches the server; one after reaches it exactly once.
        QCOMPARE(server.requestCount(), beforeTheStart ? 0 : 1);
    }

    void addresses_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("target");
        // An empty path still sends "/" as the target.
        QTest::newRow("no path") << QByteArray() << QByteArray("/");
        QTest::newRow("path and query") << QByteArray("/a?b=1") << QByteArray("/a?b=1");
        // The fragment is never sent to the server.
        QTest::newRow("fragment stays home") << QByteArray("/a?b=1#top") << QByteArray("/a?b=1");
    }
    void addresses()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, target);
        // The same expectations hold over plain HTTP and over TLS; the extra CA file lets the TLS
        // server's certificate verify.
        for (const bool tls : {false, true}) {
            LoopbackHttpServer server(tls ? testCa.serverCertificate() : QString(),
                                      tls ? testCa.serverKey() : QString());
            WebFetchRequest request{.url = server.url(path), .timeoutSeconds = 10, .extraCaFile = testCa.caFile()};
            WebFetch(request);
            // No reply is registered for these paths, so the server answers 404.
            QCOMPARE(request.statusText, Text("404 Not Found"));
            QCOMPARE(server.lastRequest().target, target);
        }
    }

    void badAddresses_data()
    {
        QTest::addColumn<Text>("url");
        QTest::newRow("empty") << Text();
        QTest::newRow("no scheme") << Text("127.0.0.1/a");
        QTest::newRow("ftp") << Text("ftp://127.0.0.1/a");
        QTest::newRow("no host") << Text("http:///a");
        QTest::newRow("one slash") << Text("http:/a");
        QTest::newRow("space in host") << Text("http://a b/");
    }
    void badAddresses()
    {
        QFETCH(Text, url);
        // responseHeaders is filled beforehand to show that a rejected address leaves it
        // untouched.
        WebFetchRequest request{.url = url, .responseHeaders = "kept"};
        QCOMPARE(WebFetch(request), Text());
        // Every row fails with 701 and makes no connection.
        QCOMPARE(request.statusText, Ansi("701 解析URL地址失败!"));
        QCOMPARE(request.responseHeaders, Text("kept"));
    }

    // Through a proxy the request names its target in full, so the default ports show without leaving the
    // machine: the proxy is our server, and nothing is resolved or reached beyond it.
    void proxy()
    {
        LoopbackHttpServer proxy;
        // The handler answers every request, whatever its target.
        proxy.setHandler([](const LoopbackHttpServer::Request &) { return Page({}, "via proxy"); });
        const Text proxyAddress = "127.0.0.1:" + QByteArray::number(proxy.port());
        WebFetchRequest plain{.url = "http://kelvaro.test/a?b=1",
                              .proxy = proxyAddress,
                              .proxyUser = "pu",
                              .proxyPassword = "pp",
                              .timeoutSeconds = 10};
        QCOMPARE(WebFetch(plain), Text("via proxy"));
        // Through the proxy the target is the full address, not just the path.
        QCOMPARE(proxy.lastRequest().target, QByteArray("http://kelvaro.test/a?b=1"));
        // The Host header comes from the address, not from the proxy.
        QCOMPARE(proxy.lastRequest().header("Host"), QByteArray("kelvaro.test"));
        // Basic credentials built from proxyUser and proxyPassword.
        QCOMPARE(proxy.lastRequest().header("Proxy-Authorization"), QByteArray("Basic cHU6cHA="));

        // An https address tunnels to port 443; the proxy refuses, so no exchange with the target begins.
        proxy.setHandler(
            [](const LoopbackHttpServer::Request &) { return Response::Http("HTTP/1.1 403 Forbidden", {}, {}); });
        WebFetchRequest secure{
            .url = "https://kelvaro.test/a?b=1", .proxy = proxyAddress, .proxyUser = "pu", .timeoutSeconds = 10};
        // The proxy's 403 to CONNECT means the tunnel never opens, so WebFetch returns empty text.
        QCOMPARE(WebFetch(secure), Text());
        QCOMPARE(proxy.lastRequest().method, QByteArray("CONNECT"));
        // The address names no port, so the tunnel asks for 443.
        QCOMPARE(proxy.lastRequest().target, QByteArray("kelvaro.test:443"));
        QCOMPARE(proxy.lastRequest().header("Proxy-Authorization"), QByteArray()); // half a pair is not used
        // A proxy refusal is reported the same way as a failed connection.
        QCOMPARE(secure.statusText, Ansi("711 发送请求失败!"));
    }

    void credentials_data()
    {
        QTest::addColumn<Text>("user");
        QTest::addColumn<Text>("password");
        QTest::addColumn<QByteArray>("authorization");
        // Basic credentials from userName and password together.
        QTest::newRow("both") << Text("u") << Text("p") << QByteArray("Basic dTpw");
        // One credential alone sends no Authorization header.
        QTest::newRow("user only") << Text("u") << Text() << QByteArray();
        QTest::newRow("password only") << Text() << Text("p") << QByteArray();
    }
    void credentials()
    {
        QFETCH(Text, user);
        QFETCH(Text, password);
        QFETCH(QByteArray, authorization);
        LoopbackHttpServer server;
        WebFetchRequest request{.url = server.url("/"), .userName = user, .password = password, .timeoutSeconds = 10};
        WebFetch(request);
        QCOMPARE(server.lastRequest().header("Authorization"), authorization);
    }

    void headerBlock_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<Text>("extraHeaders");
        QTest::addColumn<Text>("cookies");
        QTest::addColumn<bool>("addDefaults");
        QTest::addColumn<bool>("normalize");
        QTest::addColumn<QList<QByteArray>>("sent");
        // The defaults alone, in their fixed order.
        QTest::newRow("defaults") << 0 << Text() << Text() << true << true
                                  << QList<QByteArray>{defaultUserAgent, defaultAccept, defaultEncoding,
                                                       defaultLanguage, noCache};
        // Method 1 (POST) adds the form type before Cache-Control and an empty Content-Length at
        // the end.
        QTest::newRow("form post") << 1 << Text() << Text() << true << true
                                   << QList<QByteArray>{defaultUserAgent,   defaultAccept, defaultEncoding,
                                                        defaultLanguage,    formType,      noCache,
                                                        "Content-Length: 0"};
        // A given line replaces the default of the same name in any case, is recased and comes
        // first.
        QTest::newRow("own agent, any case")
            << 0 << Text("user-agent: X") << Text() << true << true
            << QList<QByteArray>{"User-Agent: X", defaultAccept, defaultEncoding, defaultLanguage, noCache};
        // A given content type comes first and the form type is not added.
        QTest::newRow("own content type") << 1 << Text("content-type: application/json") << Text() << true << true
                                          << QList<QByteArray>{"Content-Type: application/json",
                                                               defaultUserAgent,
                                                               defaultAccept,
                                                               defaultEncoding,
                                                               defaultLanguage,
                                                               noCache,
                                                               "Content-Length: 0"};
        // Rows expect "Connection: keep-alive" dropped when another line follows it and kept when
        // it is the last line.
        QTest::newRow("keep-alive removed")
            << 0 << Text("Connection: keep-alive\r\nX-A: 1") << Text() << false << true << QList<QByteArray>{"X-A: 1"};
        QTest::newRow("keep-alive as last line stays")
            << 0 << Text("X-A: 1\r\nConnection: keep-alive") << Text() << false << true
            << QList<QByteArray>{"X-A: 1", "Connection: keep-alive"};
        // Only keep-alive is dropped; "Connection: close" stays in place.
        QTest::newRow("close kept") << 0 << Text("Connection: close\r\nX-A: 1") << Text() << false << true
                                    << QList<QByteArray>{"Connection: close", "X-A: 1"};
        // The cookies text becomes a Cookie line after the defaults.
        QTest::newRow("cookie line added") << 0 << Text() << Text("a=1") << true << true
                                           << QList<QByteArray>{defaultUserAgent, defaultAccept, defaultEncoding,
                                                                defaultLanguage,  noCache,       "Cookie: a=1"};
        // A cookies text that already starts with a cookie name goes out as its own line
        // unchanged, lowercase kept despite normalizing.
        QTest::newRow("cookie text is a line") << 0 << Text("X-A: 1") << Text("cookie: a=1") << false << true
                                               << QList<QByteArray>{"X-A: 1", "cookie: a=1"};
        // A Cookie line among the given headers wins, and the cookies text is not sent.
        QTest::newRow("own cookie line wins")
            << 0 << Text("Cookie: b=2") << Text("a=1") << false << true << QList<QByteArray>{"Cookie: b=2"};
        // With normalizing off the name keeps its case, and a line without a colon is dropped.
        QTest::newRow("as given") << 0 << Text("x-lower: v\r\nnocolon") << Text() << false << false
                                  << QList<QByteArray>{"x-lower: v"};
        // A header with an empty value still goes out.
        QTest::newRow("empty value") << 0 << Text("X-Empty:") << Text() << false << true
                                     << QList<QByteArray>{"X-Empty:"};
        // Defaults off, GET, no body: no header lines at all apart from Host.
        QTest::newRow("nothing at all") << 0 << Text() << Text() << false << true << QList<QByteArray>{};
    }
    void headerBlock()
    {
        QFETCH(int, method);
        QFETCH(Text, extraHeaders);
        QFETCH(Text, cookies);
        QFETCH(bool, addDefaults);
        QFETCH(bool, normalize);
        QFETCH(QList<QByteArray>, sent);
        LoopbackHttpServer server;
        WebFetchRequest request{.url = server.url("/h"),
                                .method = method,
                                .cookies = cookies,
                                .extraHeaders = extraHeaders,
                                .timeoutSeconds = 10,
                                .addDefaultHeaders = addDefaults,
                                .normalizeHeaderCase = normalize};
        WebFetch(request);
        // No reply is registered for "/h", so the server answers 404.
        QCOMPARE(request.statusText, Text("404 Not Found"));
        QCOMPARE(SentLines(server.lastRequest()), sent);
    }

    // The document view request: nine lines built by the online reader, then WebFetch's own rules.
    void viewRequest()
    {
        LoopbackHttpServer server;
        server.reply("/api/document/view/get", Page({"Content-Type: application/json"}, "{\"data\":{}}"));
        const Text page = "https://docs.kelvaro.example/doc/kv2announce";
        // The Host line names a remote host while the address is the loopback server; only the
        // header text changes.
        const QList<QByteArray> nine = {
            "Host: docs.kelvaro.example",
            "Connection: keep-alive",
            "Accept: application/json, text/javascript, */*; q=0.01",
            "Origin: https://docs.kelvaro.example",
            "X-Requested-With: XMLHttpRequest",
            "User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/69.0.3497.100 Safari/537.36",
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
            "Referer: " + page,
            "Accept-Language: zh-CN,zh;q=0.9",
        };
        WebFetchRequest request{.url = server.url("/api/document/view/get"),
                                .method = 1,
                                .bodyText = "docId=a&b=c+d",
                                .cookies = "sid=abc; t=1",
                                .extraHeaders = nine.join("\r\n")};
        WebFetch(request);
        QCOMPARE(request.responseBytes, QByteArray("{\"data\":{}}"));
        const LoopbackHttpServer::Request sent = server.lastRequest();
        QVERIFY(sent.raw.startsWith("POST /api/document/view/get HTTP/1.1\r\n"));
        // "Connection: keep-alive" (nine[1]) is dropped since lines follow it, and the given Host
        // line is the only Host line sent. Of the defaults only Accept-Encoding and Cache-Control
        // are missing from the nine; no form type is added as a Content-Type is given. 13 is the
        // length of "docId=a&b=c+d".
        const QList<QByteArray> expected = {
            nine[0],
            nine[2],
            nine[3],
            nine[4],
            nine[5],
            nine[6],
            nine[7],
            nine[8],
            defaultEncoding,
            noCache,
            "Cookie: sid=abc; t=1",
            "Content-Length: 13",
        };
        QCOMPARE(sent.headerLines, expected);
        QCOMPARE(sent.body, QByteArray("docId=a&b=c+d"));
    }

    void cookies_data()
    {
        QTest::addColumn<QList<QByteArray>>("setLines");
        QTest::addColumn<Text>("cookiesIn");
        QTest::addColumn<Text>("receivedIn");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<Text>("receivedOut");
        QTest::addColumn<Text>("cookiesOut");
        const QList<QByteArray> two = {"Set-Cookie: sid=abc; Path=/", "Set-Cookie: t=1"};
        // Attributes after ";" are dropped; cookies stays empty because none were given to merge
        // into.
        QTest::newRow("collected") << two << Text() << Text() << true << Text("sid=abc; t=1") << Text();
        // New values come first, then the given cookies they did not replace; the merged text goes
        // to both receivedCookies and cookies.
        QTest::newRow("merged") << two << Text("sid=old; u=2") << Text() << true << Text("sid=abc; t=1; u=2")
                                << Text("sid=abc; t=1; u=2");
        // A value of "deleted" removes that name, leaving "u=2".
        QTest::newRow("deleted") << QList<QByteArray>{"Set-Cookie: sid=deleted; Max-Age=0"} << Text("sid=old; u=2")
                                 << Text() << true << Text("u=2") << Text("u=2");
        // Only "Set-Cookie" in that case is read; the lowercase line adds nothing.
        QTest::newRow("lower case ignored")
            << QList<QByteArray>{"set-cookie: x=1"} << Text() << Text() << true << Text() << Text();
        // A given receivedCookies text is appended to after its "; ".
        QTest::newRow("appended to given")
            << QList<QByteArray>{"Set-Cookie: t=1"} << Text() << Text("z=9; ") << true << Text("z=9; t=1") << Text();
        // With nothing set, the trailing "; " of the given text is dropped.
        QTest::newRow("given, none set") << QList<QByteArray>{} << Text() << Text("z=9; ") << true << Text("z=9")
                                         << Text();
        // With merging off, cookies keeps its given value and only receivedCookies gets the new
        // one.
        QTest::newRow("no merge") << QList<QByteArray>{"Set-Cookie: t=1"} << Text("a=1") << Text() << false
                                  << Text("t=1") << Text("a=1");
    }
    void cookies()
    {
        QFETCH(QList<QByteArray>, setLines);
        QFETCH(Text, cookiesIn);
        QFETCH(Text, receivedIn);
        QFETCH(bool, merge);
        QFETCH(Text, receivedOut);
        QFETCH(Text, cookiesOut);
        LoopbackHttpServer server;
        server.reply("/c", Page(setLines, "ok"));
        WebFetchRequest request{.url = server.url("/c"),
                                .cookies = cookiesIn,
                                .receivedCookies = receivedIn,
                                .timeoutSeconds = 10,
                                .mergeCookies = merge};
        QCOMPARE(WebFetch(request), Text("ok"));
        QCOMPARE(request.receivedCookies, receivedOut);
        QCOMPARE(request.cookies, cookiesOut);
    }

    void errorPageAndHeaders()
    {
        LoopbackHttpServer server;
        server.reply("/missing",
                     Response::Raw("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nX-A: b\r\n\r\nno page!\n"));
        int events = 0;
        WebFetchRequest request{.url = server.url("/missing"),
                                .timeoutSeconds = 10,
                                .redirectLocation = "untouched",
                                .processPendingEvents = [&events] { ++events; }};
        // An error page's body is returned like any other.
        QCOMPARE(WebFetch(request), Text("no page!\n"));
        QCOMPARE(request.statusText, Text("404 Not Found"));
        // responseHeaders keeps the whole head, up to and including the empty line.
        QCOMPARE(request.responseHeaders, Text("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nX-A: b\r\n\r\n"));
        // No Location header, so the given text stays.
        QCOMPARE(request.redirectLocation, Text("untouched"));
        // Once per response header line (four, the empty one included) and a few times on the way out.
        QVERIFY2(events > 4, qPrintable(QString::number(events)));
    }

    void bareLineFeeds()
    {
        LoopbackHttpServer server;
        server.reply("/", Response::Raw("HTTP/1.1 200 OK\nSet-Cookie: a=1\nContent-Length: 2\n\nok"));
        WebFetchRequest request{.url = server.url("/"), .timeoutSeconds = 10};
        QCOMPARE(WebFetch(request), Text("ok"));
        // Bare line feeds in the head are stored as CR LF pairs.
        QCOMPARE(request.responseHeaders, Text("HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 2\r\n\r\n"));
        QCOMPARE(request.statusText, Text("200 OK"));
        QCOMPARE(request.receivedCookies, Text("a=1"));
    }

    void redirects()
    {
        LoopbackHttpServer server;
        // The lowercase "location:" is still read as the redirect target.
        server.reply("/old", Response::Http("HTTP/1.1 302 Found", {"location: /next", "Set-Cookie: r=1"}, "moved"));
        server.reply("/next", Page({"Set-Cookie: f=2"}, "arrived"));

        WebFetchRequest stay{.url = server.url("/old"), .noRedirect = true, .timeoutSeconds = 10};
        QCOMPARE(WebFetch(stay), Text("moved"));
        QCOMPARE(stay.statusText, Text("302 Found"));
        // With noRedirect the 302 body, status, Location and cookie are kept and one request is
        // made.
        QCOMPARE(stay.redirectLocation, Text("/next"));
        QCOMPARE(stay.receivedCookies, Text("r=1"));
        QCOMPARE(server.requestCount(), 1);

        // Followed: every output comes from the final response alone.
        WebFetchRequest follow{.url = server.url("/old"), .timeoutSeconds = 10};
        QCOMPARE(WebFetch(follow), Text("arrived"));
        QCOMPARE(follow.statusText, Text("200 OK"));
        QVERIFY(follow.responseHeaders.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(follow.redirectLocation, Text());
        QCOMPARE(follow.receivedCookies, Text("f=2"));
        // Three in all: one from the first call, then /old and /next for this one.
        QCOMPARE(server.requestCount(), 3);
        QCOMPARE(server.lastRequest().target, QByteArray("/next"));

        // Another scheme is not followed to: the call ends as one whose response never came.
        server.reply("/ftp", Response::Http("HTTP/1.1 302 Found", {"Location: ftp://127.0.0.1/x"}, "moved"));
        WebFetchRequest elsewhere{.url = server.url("/ftp"), .timeoutSeconds = 10};
        WebFetch(elsewhere);
        // Four: /ftp was requested once and the ftp address was not reached.
        QCOMPARE(server.requestCount(), 4);
        QCOMPARE(elsewhere.statusText, Ansi("712 服务器未响应!"));
    }

    void charsets_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Text>("result");
        const QByteArray word = QStringLiteral("公告").toUtf8();
        // 0x81 0x7F is no character of the code page: decoding turns it into something else, so it shows whether
        // the text went through the converter.
        const QByteArray broken("\x81\x7F");
        // A utf-8 meta tag makes the body go through the converter into the code page.
        QTest::newRow("utf-8 decoded") << "<meta charset=\"utf-8\">" + word
                                       << "<meta charset=\"utf-8\">" + Ansi("公告");
        // Lowercase gb2312 and gbk leave the bytes as received, so the broken pair survives.
        QTest::newRow("gb2312 as received") << "<META content=\"text/html; charset=gb2312\">" + broken
                                            << "<META content=\"text/html; charset=gb2312\">" + broken;
        QTest::newRow("gbk as received") << "<meta charset=gbk>" + broken << "<meta charset=gbk>" + broken;
        // In capitals the charset goes through the converter: the broken pair becomes "?\x7F", and
        // the correct characters come back the same.
        QTest::newRow("GB2312 decoded") << "<meta charset=GB2312>" + broken + Ansi("公告")
                                        << "<meta charset=GB2312>" + Text("?\x7F") + Ansi("公告");
        // Without a meta tag the UTF-8 bytes are returned as they came.
        QTest::newRow("json raw") << "{\"t\":\"" + word + "\"}"
                                  << "{\"t\":\"" + word + "\"}";
        QTest::newRow("unknown charset") << "<meta charset=x-kelvaro>" + word << "<meta charset=x-kelvaro>" + word;
        // The tag starts at byte 1020 and runs past 1024, so it is not found and the body stays as
        // received.
        QTest::newRow("tag beyond 1024 bytes") << QByteArray(1020, ' ') + "<meta charset=utf-8>" + word
                                               << QByteArray(1020, ' ') + "<meta charset=utf-8>" + word;
        // The returned text ends at the zero byte; responseBytes below still holds all five bytes.
        QTest::newRow("text ends at zero") << QByteArray("ab\0cd", 5) << Text("ab");
    }
    void charsets()
    {
        QFETCH(QByteArray, body);
        QFETCH(Text, result);
        LoopbackHttpServer server;
        server.reply("/page", Page({"Content-Type: text/html"}, body));
        WebFetchRequest request{.url = server.url("/page"), .timeoutSeconds = 10};
        QCOMPARE(WebFetch(request), result);
        // responseBytes always holds the body as received, before any conversion.
        QCOMPARE(request.responseBytes, body);
    }

    void refused()
    {
        // Nothing listens on this port, so the connection is refused.
        const quint16 port = LoopbackHttpServer::UnusedPort();
        WebFetchRequest request{.url = "http://127.0.0.1:" + QByteArray::number(port) + "/",
                                .receivedCookies = "z=1",
                                .timeoutSeconds = 10};
        QCOMPARE(WebFetch(request), Text());
        QCOMPARE(request.statusText, Ansi("711 发送请求失败!"));
        // A failed call leaves a given receivedCookies text as it was.
        QCOMPARE(request.receivedCookies, Text("z=1"));
    }

    void noAnswer_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("silent") << true;
        QTest::newRow("closed") << false;
    }
    void noAnswer()
    {
        QFETCH(bool, hang);
        LoopbackHttpServer server;
        // Hang keeps the connection open without a word; Close shuts it without an answer. Both
        // end as 712.
        server.reply("/", hang ? Response::Hang() : Response::Close());
        WebFetchRequest request{.url = server.url("/"), .timeoutSeconds = 2};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(WebFetch(request), Text());
        QCOMPARE(request.statusText, Ansi("712 服务器未响应!"));
        QCOMPARE(request.responseHeaders, Text());
        if (hang) {
            // The silent server is waited for until about the 2 s time-out, not given up on early.
            QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
            QVERIFY2(timer.elapsed() < 25000, qPrintable(QString::number(timer.elapsed())));
        }
    }

    // Peers that answer with something other than an HTTP answer of a sane size and speed: each call ends by
    // itself, within its time-out, with the outcome its failure calls for. A hang is caught by CTest's time-out.
    void hostilePeers_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("timeoutSeconds");
        QTest::addColumn<Text>("status");
        QTest::addColumn<int>("body");
        const Text noAnswer = Ansi("712 服务器未响应!");
        // Bytes that are no HTTP answer end as no response, with nothing stored in the headers.
        QTest::newRow("raw bytes") << Response::Raw(QByteArray("\x00\xE4\xB8 no HTTP\r\n\r\n\xFF", 16)) << 2
                                   << noAnswer << int(NoBody);
        // A head that never finishes ends at the 2 s time-out as no response.
        QTest::newRow("head dripped") << Response::Endless("HTTP/1.1 200 OK\r\nX-Slow: ", "a", 100) << 2 << noAnswer
                                      << int(NoBody);
        // A head that keeps growing ends as no response within its 10 s time-out.
        QTest::newRow("endless head") << Response::Endless("HTTP/1.1 200 OK\r\n", "X-More: " + QByteArray(1000, 'x') + "\r\n", 0)
                                      << 10 << noAnswer << int(NoBody);
        // The head arrived, so its status stands; the body is cut short at the time-out.
        QTest::newRow("body dripped")
            << Response::Endless("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "b", 100) << 2
            << Text("200 OK") << int(CutShort);
        // A body without end stops at the cap with its status kept.
        QTest::newRow("endless body") << Response::Endless("HTTP/1.1 200 OK\r\n\r\n", QByteArray(65536, 'c'), 0) << 10
                                      << Text("200 OK") << int(Capped);
    }
    void hostilePeers()
    {
        QFETCH(Response, response);
        QFETCH(int, timeoutSeconds);
        QFETCH(Text, status);
        QFETCH(int, body);
        LoopbackHttpServer server;
        server.reply("/", response);
        WebFetchRequest request{.url = server.url("/"), .timeoutSeconds = timeoutSeconds};
        const Text result = WebFetch(request);
        QCOMPARE(request.statusText, status);
        switch (body) {
        case NoBody:
            QCOMPARE(result, Text());
            QCOMPARE(request.responseHeaders, Text());
            break;
        case CutShort:
            // A read that broke off keeps what came, as the partial body.
            QVERIFY(!request.responseBytes.isEmpty() && request.responseBytes.size() < 100000);
            QCOMPARE(result, request.responseBytes);
            break;
        case Capped:
            // The cap is 32 × 1024 × 1024 = 33,554,432 bytes, all of them the server's 'c'.
            QCOMPARE(request.responseBytes.size(), 32 * 1024 * 1024);
            QCOMPARE(request.responseBytes.count('c'), request.responseBytes.size());
            break;
        }
    }

    // A header value may end in a byte that would start a two-byte character; it must not take the line break
    // and the next line with it. Characters sent in UTF-8 arrive as the same characters of the code page.
    void headerValueEndingInLeadByte()
    {
        LoopbackHttpServer server;
        // Each of \xE4 and \xB8 stands alone at the end of its value; the Set-Cookie and Location
        // lines after them must still be read.
        server.reply("/", Response::Raw("HTTP/1.1 302 Found\r\nX-Cut: \xE4\r\nSet-Cookie: sid=1; Path=/\r\n"
                                        "X-Cut-Again: \xB8\r\nLocation: /next\r\nX-Word: \xE4\xB8\xAD\r\n"
                                        "Content-Length: 0\r\n\r\n"));
        WebFetchRequest request{.url = server.url("/"), .noRedirect = true, .timeoutSeconds = 10};
        WebFetch(request);
        QCOMPARE(request.statusText, Text("302 Found"));
        QCOMPARE(request.receivedCookies, Text("sid=1"));
        QCOMPARE(request.redirectLocation, Text("/next"));
        QVERIFY2(request.responseHeaders.contains("X-Word: " + Ansi("中") + "\r\n"), request.responseHeaders.constData());
        // Eight pieces: the seven head lines plus one empty piece, since the head ends in
        // "\r\n\r\n" and SplitText drops only the trailing empty piece.
        QCOMPARE(SplitText(request.responseHeaders, "\r\n").size(), 8);
    }

    void resetMidBody()
    {
        LoopbackHttpServer server;
        const QByteArray part(100, 'p');
        server.reply("/",
                     Response::ResetAfter("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nSet-Cookie: k=v\r\n\r\n" + part));
        WebFetchRequest request{.url = server.url("/"), .timeoutSeconds = 10};
        // The partial body comes back, and the status and cookie from the head are kept.
        QCOMPARE(WebFetch(request), Text(part));
        QCOMPARE(request.responseBytes, part);
        QCOMPARE(request.statusText, Text("200 OK"));
        QCOMPARE(request.receivedCookies, Text("k=v"));
    }

    // From http a redirect may lead to https; from https never back to plain http.
    void noDowngrade()
    {
        LoopbackHttpServer plain;
        LoopbackHttpServer secure(testCa.serverCertificate(), testCa.serverKey());
        plain.reply("/up", Response::Http("HTTP/1.1 302 Found", {"Location: " + secure.url("/here")}, {}));
        plain.reply("/", Page({}, "plain"));
        secure.reply("/here", Page({}, "secure"));
        secure.reply("/down", Response::Http("HTTP/1.1 302 Found", {"Location: " + plain.url("/")}, {}));
        WebFetchRequest up{.url = plain.url("/up"), .timeoutSeconds = 10, .extraCaFile = testCa.caFile()};
        // From http the redirect leads on to the https server.
        QCOMPARE(WebFetch(up), Text("secure"));
        WebFetchRequest down{.url = secure.url("/down"), .timeoutSeconds = 10, .extraCaFile = testCa.caFile()};
        // From https the redirect to plain http is not followed and ends as no response; plain
        // only ever saw /up.
        QCOMPARE(WebFetch(down), Text());
        QCOMPARE(down.statusText, Ansi("712 服务器未响应!"));
        QCOMPARE(plain.requestCount(), 1);
    }

    void certificates_data()
    {
        QTest::addColumn<bool>("trustTestCa");
        QTest::addColumn<bool>("otherHost");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("untrusted") << false << false << false;
        QTest::newRow("trusted test CA") << true << false << true;
        QTest::newRow("trusted CA, wrong host name") << true << true << false;
    }
    void certificates()
    {
        QFETCH(bool, trustTestCa);
        QFETCH(bool, otherHost);
        QFETCH(bool, succeeds);
        LoopbackHttpServer server(otherHost ? testCa.otherHostCertificate() : testCa.serverCertificate(),
                                  otherHost ? testCa.otherHostKey() : testCa.serverKey());
        QVERIFY(server.isListening());
        server.reply("/", Page({}, "secret"));
        WebFetchRequest request{
            .url = server.url("/"), .timeoutSeconds = 10, .extraCaFile = trustTestCa ? testCa.caFile() : QString()};
        // A certificate failure returns empty text, reports 711 and makes no request reach the
        // server.
        QCOMPARE(WebFetch(request), succeeds ? Text("secret") : Text());
        QCOMPARE(request.statusText, succeeds ? Text("200 OK") : Ansi("711 发送请求失败!"));
        QCOMPARE(server.requestCount(), succeeds ? 1 : 0);
    }

    // The extra CA file is what it holds at each exchange: a file rewritten with another CA trusts that CA alone,
    // and an unreadable one fails the exchange.
    void extraCaFileAsItIsNow()
    {
        TestCertificates otherCa;
        QVERIFY2(otherCa.Make(), qPrintable(otherCa.error));
        LoopbackHttpServer first(testCa.serverCertificate(), testCa.serverKey());
        LoopbackHttpServer second(otherCa.serverCertificate(), otherCa.serverKey());
        QVERIFY(first.isListening() && second.isListening());
        first.reply("/", Page({}, "first"));
        second.reply("/", Page({}, "second"));
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString caFile = folder.filePath(QStringLiteral("trusted.pem"));
        // Removes the file first, so an empty source leaves no file at all.
        const auto trust = [&](const QString &source) {
            QFile::remove(caFile);
            return source.isEmpty() || QFile::copy(source, caFile);
        };
        const auto fetch = [&](LoopbackHttpServer &server, Text &status) {
            WebFetchRequest request{.url = server.url("/"), .timeoutSeconds = 10, .extraCaFile = caFile};
            const Text body = WebFetch(request);
            status = request.statusText;
            return body;
        };
        Text status;
        // Two rounds show the file is read again for each exchange rather than kept from an
        // earlier one.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(trust(testCa.caFile()));
            QCOMPARE(fetch(first, status), Text("first"));
            QCOMPARE(fetch(second, status), Text());
            QCOMPARE(status, Ansi("711 发送请求失败!"));
            QVERIFY(trust(otherCa.caFile()));
            QCOMPARE(fetch(second, status), Text("second"));
            QCOMPARE(fetch(first, status), Text());
            QCOMPARE(status, Ansi("711 发送请求失败!"));
        }
        // With the file removed, the exchange fails as a failed connection.
        QVERIFY(trust({}));
        QCOMPARE(fetch(second, status), Text());
        QCOMPARE(status, Ansi("711 发送请求失败!"));
        // Each server succeeded once per round, twice in all; the refused exchanges never reached
        // it.
        QCOMPARE(first.requestCount(), 2);
        QCOMPARE(second.requestCount(), 2);
    }
};

QTEST_APPLESS_MAIN(TestWebFetch)
#include "test_webfetch.moc"
