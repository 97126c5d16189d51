/*
 * Tests FetchDocumentDefinition against a fake service over HTTP and HTTPS. It GETs the page
 * address, takes the document id from the page text, and POSTs it as the form body docId=<id> to
 * /api/document/view/get with browser-style headers. The cookie comes back from the page answer.
 * The definition string in the view answer is returned converted from UTF-8 by Utf8ToAnsi.
 * Failures give empty Text, but the view is posted even when the page is unreachable or no id is
 * found.
 */
#include "net/codepage.h"
#include "online/documentreader.h"
#include "onlinetestsupport.h"

#include <QTest>

namespace {

// Shared by every test: a heading, two body lines and a link anchor, held as UTF-8.
const QByteArray definition = FakeDocumentService::Outline("2.10", {"新版本发布了", "修复了计时器的问题"},
                                                           "<a href=\"https://dl.example/Kelvaro-2.10.zip\">下载</a>");

} // namespace

class TestDocumentReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsThroughPageAndView_data()
    {
        QTest::addColumn<bool>("https");
        QTest::newRow("http") << false;
        QTest::newRow("https") << true;
    }
    void readsThroughPageAndView()
    {
        QFETCH(bool, https);
        FakeDocumentService fake;
        // The https row serves over TLS; ServiceOf passes the fake's CA file so the reader accepts
        // it.
        QVERIFY(fake.Start(https));
        fake.SetDocument("ann", "6f3a9c0e", definition);
        DocumentService service = ServiceOf(fake);
        // The referer is the address as passed, query and all, not the view address.
        const Text page = fake.PageAddress("ann") + "?from=kelvaro";

        const Text result = FetchDocumentDefinition(page, service);
        QCOMPARE(result, Utf8ToAnsi(definition));

        const auto requests = fake.Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].target, QByteArray("/doc/ann?from=kelvaro"));
        // The page request goes without a cookie. The view request carries the cookie the page
        // answer set, and when the page is unreachable the view is sent without one.
        QCOMPARE(requests[0].Header("Cookie"), QByteArray());
        const auto &view = requests[1];
        QCOMPARE(view.method, QByteArray("POST"));
        QCOMPARE(view.target, QByteArray("/api/document/view/get"));
        QCOMPARE(view.body, QByteArray("docId=6f3a9c0e"));
        QCOMPARE(view.Header("Cookie"), QByteArray("sid=s616e6e; XSRF-TOKEN=t0k3n"));
        // Host comes from service.host, not from the page address.
        QCOMPARE(view.Header("Host"), fake.Host());
        QCOMPARE(view.Header("Accept"), QByteArray("application/json, text/javascript, */*; q=0.01"));
        QCOMPARE(view.Header("Origin"), fake.Origin());
        QCOMPARE(view.Header("X-Requested-With"), QByteArray("XMLHttpRequest"));
        QCOMPARE(view.Header("User-Agent"), QByteArray("Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 "
                                                       "(KHTML, like Gecko) Chrome/69.0.3497.100 Safari/537.36"));
        QCOMPARE(view.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
        QCOMPARE(view.Header("Referer"), page);
        QCOMPARE(view.Header("Accept-Language"), QByteArray("zh-CN,zh;q=0.9"));

        // Our lines keep their order; the client's defaults and the cookie come after them. The keep-alive
        // line is the client's to drop.
        const QList<QByteArray> expected{
            "Host",    "Accept",          "Origin",          "X-Requested-With", "User-Agent", "Content-Type",
            "Referer", "Accept-Language", "Accept-Encoding", "Cache-Control",    "Cookie"};
        // Walks the received headers in order and keeps only the expected names, compared
        // case-insensitively and stored in expected spelling. Extra headers are ignored, but a
        // missing, duplicated or reordered expected header makes the comparison fail.
        QList<QByteArray> ours;
        for (const QByteArray &name : view.HeaderNames())
            for (const QByteArray &wanted : expected)
                if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                    ours.append(wanted);
        QCOMPARE(ours, expected);
    }

    void sendsTheIdAsFound_data()
    {
        QTest::addColumn<QByteArray>("pageText");
        QTest::addColumn<QByteArray>("viewBody");
        QTest::newRow("id between the markers")
            << FakeDocumentService::PageText("Xq7-2bZ") << QByteArray("docId=Xq7-2bZ");
        // The id goes into the form body as found, with no percent-encoding, so '&', '=', '+' and
        // '%' pass raw.
        QTest::newRow("form characters unencoded")
            << FakeDocumentService::PageText("a&b=c+d%20") << QByteArray("docId=a&b=c+d%20");
        // With a carriage return before the line feed, or no text after the id, no id is taken and
        // the body is bare "docId=".
        QTest::newRow("carriage return before the line feed")
            << QByteArray("<script>\nvar docId = 'Xq7';\r\nvar viewToken = 'v';\n</script>") << QByteArray("docId=");
        QTest::newRow("no right marker") << QByteArray("<script>\nvar docId = 'Xq7';\n</script>")
                                         << QByteArray("docId=");
        QTest::newRow("empty page") << QByteArray() << QByteArray("docId=");
    }
    void sendsTheIdAsFound()
    {
        QFETCH(QByteArray, pageText);
        QFETCH(QByteArray, viewBody);
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        // The id is the body after the six characters "docId=", e.g. "docId=Xq7-2bZ" gives
        // "Xq7-2bZ". An empty id leaves the fake with no document to serve.
        const QByteArray id = viewBody.mid(6);
        if (!id.isEmpty())
            fake.SetDocument("p", id, definition);
        fake.SetPageText("p", pageText);

        const Text result = FetchDocumentDefinition(fake.PageAddress("p"), ServiceOf(fake));
        const auto requests = fake.Requests();
        // Two requests even when no id was found: the view is still posted with an empty id.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].body, viewBody);
        // The service knows no document with the empty id.
        QCOMPARE(result, id.isEmpty() ? Text() : Utf8ToAnsi(definition));
    }

    void unreachablePageStillPostsTheView()
    {
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        const quint16 closed = LoopbackHttpServer::UnusedPort();
        QVERIFY(closed != 0);
        const Text page = "http://127.0.0.1:" + Text::number(closed) + "/doc/ann";

        QCOMPARE(FetchDocumentDefinition(page, ServiceOf(fake)), Text());
        const auto requests = fake.Requests();
        // Only the view POST reaches the fake, since the page sits on the closed port. It still
        // carries the page address as Referer.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].target, QByteArray("/api/document/view/get"));
        QCOMPARE(requests[0].body, QByteArray("docId="));
        QCOMPARE(requests[0].Header("Cookie"), QByteArray());
        QCOMPARE(requests[0].Header("Referer"), page);
    }

    void answersThatGiveNoDefinition_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Text>("result");
        // Only a compact answer whose data.definition is a string yields text. A line break
        // between tokens, a non-string definition, null data or an empty answer all give empty
        // Text.
        QTest::newRow("compact JSON") << QByteArray("{\"code\":0,\"data\":{\"definition\":\"x\"}}") << Text("x");
        QTest::newRow("not JSON") << QByteArray("<html><body>502 Bad Gateway</body></html>") << Text();
        QTest::newRow("line break between tokens")
            << QByteArray("{\"code\":0,\n\"data\":{\"definition\":\"x\"}}") << Text();
        QTest::newRow("definition not a string")
            << QByteArray("{\"code\":0,\"data\":{\"definition\":{\"nodes\":[]}}}") << Text();
        QTest::newRow("no data") << QByteArray("{\"code\":40400,\"msg\":\"document not found\",\"data\":null}")
                                 << Text();
        QTest::newRow("empty answer") << QByteArray() << Text();
    }
    void answersThatGiveNoDefinition()
    {
        QFETCH(QByteArray, answer);
        QFETCH(Text, result);
        FakeDocumentService fake;
        QVERIFY(fake.Start());
        fake.SetDocument("ann", "k1", definition);
        // The scripted answer replaces the fake's ordinary view answer for k1, so the definition
        // set just above is never returned.
        fake.SetViewAnswer("k1", answer);
        QCOMPARE(FetchDocumentDefinition(fake.PageAddress("ann"), ServiceOf(fake)), result);
    }
};

QTEST_GUILESS_MAIN(TestDocumentReader)
#include "test_documentreader.moc"
