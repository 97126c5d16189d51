/*
 * Checks how ParseDocumentTexts turns an outline definition into three texts. The head comes from
 * the first top-level node's child. The body comes from the second node's children, one line each
 * ending in CR LF. The link comes from the first double-quoted href in the third node's child.
 * Outline builds these definitions, and the rows vary each part, the outline's shape and the time
 * budget for reading lines; the same file also checks that WithConfiguredAddresses fills empty
 * service fields from Config and that IsWebAddress admits only http and https addresses with a
 * host.
 */
#include "app/config.h"
#include "online/documentservice.h"
#include "online/documenttexts.h"
#include "online/webaddress.h"

#include <QTest>

namespace {

// An outline of the fixed shape, as the service writes it: compact, one object per node.
Text Outline(const char *headNode, const char *bodyNode, const char *linkNode = nullptr)
{
    // The fragments are pasted in raw, so callers pass JSON that is already escaped and
    // comma-separated; an empty fragment gives an empty children array.
    Text nodes = Text("{\"id\":\"n1\",\"text\":\"head\",\"children\":[") + headNode + "]},";
    nodes += Text("{\"id\":\"n2\",\"text\":\"body\",\"children\":[") + bodyNode + "]}";
    // Without a link fragment the outline has only two top-level nodes, which the rows use to
    // check a missing link.
    if (linkNode != nullptr)
        nodes += Text(",{\"id\":\"n3\",\"text\":\"link\",\"children\":[") + linkNode + "]}";
    return Ansi(("{\"version\":2,\"nodes\":[" + nodes + "]}").constData());
}

} // namespace

class TestDocumentTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<Text>("definition");
        QTest::addColumn<Text>("head");
        QTest::addColumn<Text>("body");
        QTest::addColumn<Text>("link");
        // The href quotes are escaped twice, once for C++ and once for JSON, so the parsed text
        // holds an ordinary double-quoted href.
        const char *anchor = "{\"text\":\"<a href=\\\"https://dl.example/k.zip\\\">下载</a>\"}";
        // Every line gets its own CR LF, the last one too, so the lines a, b and c give a body of
        // nine bytes.
        QTest::newRow("three lines, each with CR LF")
            << Outline("{\"text\":\"2.10\"}", "{\"text\":\"a\"},{\"text\":\"b\"},{\"text\":\"c\"}", anchor)
            << Text("2.10") << Text("a\r\nb\r\nc\r\n") << Text("https://dl.example/k.zip");
        // No children give an empty body, not a lone CR LF.
        QTest::newRow("no lines") << Outline("{\"text\":\"2.10\"}", "", anchor) << Text("2.10") << Text()
                                  << Text("https://dl.example/k.zip");
        // Non-ASCII text and inline tags pass through as they are; the expectations go through
        // Ansi just as the outline does.
        QTest::newRow("Chinese and markup kept")
            << Outline("{\"text\":\"公告\"}", "{\"text\":\"新版本<b>发布</b>\"},{\"text\":\"欢迎\"}", anchor)
            << Ansi("公告") << Ansi("新版本<b>发布</b>\r\n欢迎\r\n") << Text("https://dl.example/k.zip");
        QTest::newRow("two anchors: the first counts")
            << Outline(
                   "{\"text\":\"h\"}", "{\"text\":\"x\"}",
                   "{\"text\":\"<a href=\\\"http://one.example/\\\">1</a> <a href=\\\"http://two.example/\\\">2</a>\"}")
            << Text("h") << Text("x\r\n") << Text("http://one.example/");
        // The link ends at the closing quote of href, so any later attributes are dropped.
        QTest::newRow("a further attribute after href")
            << Outline("{\"text\":\"h\"}", "{\"text\":\"x\"}",
                       "{\"text\":\"<a href=\\\"https://dl.example/k\\\" target=\\\"_blank\\\">k</a>\"}")
            << Text("h") << Text("x\r\n") << Text("https://dl.example/k");
        // When the href quote never closes, the link is empty instead of running on through the
        // tag.
        QTest::newRow("href without its closing quote")
            << Outline("{\"text\":\"h\"}", "{\"text\":\"x\"}", "{\"text\":\"<a href=\\\"https://dl.example/k>k</a>\"}")
            << Text("h") << Text("x\r\n") << Text();
        // Only the double-quoted href marker is looked for; a single-quoted one yields no link.
        QTest::newRow("no href marker") << Outline("{\"text\":\"h\"}", "{\"text\":\"x\"}",
                                                   "{\"text\":\"<a href='https://dl.example/k'>k</a>\"}")
                                        << Text("h") << Text("x\r\n") << Text();
        QTest::newRow("two top-level nodes only")
            << Outline("{\"text\":\"h\"}", "{\"text\":\"x\"}") << Text("h") << Text("x\r\n") << Text();
        QTest::newRow("eleventh line read with index 10")
            << Outline("{\"text\":\"h\"}",
                       "{\"text\":\"a\"},{\"text\":\"b\"},{\"text\":\"c\"},{\"text\":\"d\"},{\"text\":\"e\"},"
                       "{\"text\":\"f\"},{\"text\":\"g\"},{\"text\":\"h\"},{\"text\":\"i\"},{\"text\":\"j\"},"
                       "{\"text\":\"k\"}")
            << Text("h") << Text("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\n") << Text();
        // A number where a string is expected reads as empty: the head becomes empty, and the
        // middle line stays as a bare CR LF so the lines after it keep their places.
        QTest::newRow("a number text gives an empty line and no head")
            << Outline("{\"text\":2.1}", "{\"text\":\"a\"},{\"text\":5},{\"text\":\"c\"}") << Text()
            << Text("a\r\n\r\nc\r\n") << Text();
        // Text that is not JSON, such as a gateway's error page, gives all three parts empty
        // rather than failing.
        QTest::newRow("not JSON") << Text("<html>502 Bad Gateway</html>") << Text() << Text() << Text();
        QTest::newRow("empty") << Text() << Text() << Text() << Text();
    }
    void parse()
    {
        QFETCH(Text, definition);
        QFETCH(Text, head);
        QFETCH(Text, body);
        QFETCH(Text, link);
        const DocumentTexts texts = ParseDocumentTexts(definition);
        QCOMPARE(texts.head, head);
        QCOMPARE(texts.body, body);
        QCOMPARE(texts.link, link);
    }

    // The lines are read while the budget lasts; heading and link are read whatever it is.
    void linesStopAtTheBudget()
    {
        // Two thousand one-letter lines, so a full read gives a body of known size.
        Text lines = "{\"text\":\"x\"}";
        for (int i = 1; i < 2000; ++i)
            lines += ",{\"text\":\"x\"}";
        const Text definition =
            Outline("{\"text\":\"h\"}", lines.constData(), "{\"text\":\"<a href=\\\"https://dl.example/k\\\">k</a>\"}");

        // A zero budget still yields head and link, but no line at all, not even a partial one.
        const DocumentTexts none = ParseDocumentTexts(definition, std::chrono::milliseconds(0));
        QCOMPARE(none.head, Text("h"));
        QCOMPARE(none.link, Text("https://dl.example/k"));
        QCOMPARE(none.body, Text());

        const DocumentTexts all = ParseDocumentTexts(definition, std::chrono::minutes(10));
        // Each line is one x plus CR LF: 2000 lines times 3 bytes makes 6000.
        QCOMPARE(all.body.size(), 2000 * 3);
        QCOMPARE(all.body.count("x\r\n"), 2000);
    }

    void emptyAddressesAreTheConfiguredOnes()
    {
        // An all-empty service takes every field from Config.
        const DocumentService configured = WithConfiguredAddresses({});
        QCOMPARE(configured.host, Text(Config::documentHost));
        QCOMPARE(configured.origin, Text(Config::documentOrigin));
        QCOMPARE(configured.announcementPage, Text(Config::announcementPage));
        QCOMPARE(configured.updatePage, Text(Config::updatePage));
        // The announcement page must sit under the configured origin's /doc/ path.
        QVERIFY(configured.announcementPage.startsWith(configured.origin + "/doc/"));

        DocumentService own;
        own.origin = "http://127.0.0.1:9";
        own.updatePage = "http://127.0.0.1:9/doc/u";
        // Fields already set are kept, and only the empty ones are filled, field by field.
        const DocumentService mixed = WithConfiguredAddresses(own);
        QCOMPARE(mixed.origin, own.origin);
        QCOMPARE(mixed.updatePage, own.updatePage);
        QCOMPARE(mixed.host, Text(Config::documentHost));
    }

    void webAddresses_data()
    {
        QTest::addColumn<Text>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << Text("https://dl.example/Kelvaro-2.10.zip") << true;
        QTest::newRow("http with port and query") << Text("http://127.0.0.1:8080/d?f=1") << true;
        QTest::newRow("scheme in capitals") << Text("HTTPS://dl.example/k") << true;
        QTest::newRow("empty") << Text() << false;
        QTest::newRow("file") << Text("file:///etc/passwd") << false;
        QTest::newRow("local path") << Text("/usr/bin/xterm") << false;
        QTest::newRow("Windows path") << Text("C:\\Windows\\System32\\calc.exe") << false;
        QTest::newRow("relative") << Text("download/k.zip") << false;
        QTest::newRow("scheme-relative") << Text("//dl.example/k") << false;
        QTest::newRow("javascript") << Text("javascript:alert(1)") << false;
        QTest::newRow("ftp") << Text("ftp://dl.example/k") << false;
        QTest::newRow("no host") << Text("https:///k") << false;
        QTest::newRow("leading space") << Text(" https://dl.example/k") << false;
        // An address carrying a quote and an attribute, as an unclosed href could produce, is
        // refused.
        QTest::newRow("quote and attribute") << Text("https://dl.example/k\" target=\"_blank") << false;
    }
    void webAddresses()
    {
        QFETCH(Text, address);
        QFETCH(bool, opens);
        QCOMPARE(IsWebAddress(address), opens);
    }
};

// Runs under QCoreApplication, since no widget is built here.
QTEST_GUILESS_MAIN(TestDocumentTexts)
#include "test_documenttexts.moc"
