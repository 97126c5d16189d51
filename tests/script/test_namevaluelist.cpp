/*
 * Exercises NameValueList, an ordered list of name and value texts, through its header, query and
 * JSON serializers, ParseQuery and the Get, Set and Remove lookups, plus the free helpers
 * UrlEncode, TrimAffix and ToUtf8. Each slot builds its own list, and ClearAll separates cases
 * within a slot. The lookups act on the first pair whose name matches exactly, and the serializers
 * write pairs in insertion order.
 */
#include "script/namevaluelist.h"

#include <QTest>

class TestNameValueList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerText()
    {
        NameValueList list;
        QCOMPARE(list.ToHeaderText(), Text());
        list.Add("Host", "h");
        list.Add("Connection", "keep-alive");
        // Pairs become "name: value" joined by CRLF, in insertion order, with no CRLF after the
        // last.
        QCOMPARE(list.ToHeaderText(), Text("Host: h\r\nConnection: keep-alive"));
        list.Add("X-Name", "a b");
        // Only values are encoded.
        QCOMPARE(list.ToHeaderText(true), Text("Host: h\r\nConnection: keep-alive\r\nX-Name: a%20b"));
    }

    void queryText()
    {
        NameValueList list;
        QCOMPARE(list.ToQueryText(), Text());
        list.Add("a", "1");
        list.Add("b", "2");
        QCOMPARE(list.ToQueryText(), Text("a=1&b=2"));
        list.ClearAll();
        list.Add("s", " ~");
        list.Add("k", "Az09-.");
        list.Add("n m", "x");
        // With encoding on, names are escaped as well as values, so "n m" becomes "n%20m";
        // letters, digits, "-" and "." stay as they are.
        QCOMPARE(list.ToQueryText(true), Text("s=%20%7E&k=Az09-.&n%20m=x"));
        QCOMPARE(list.ToQueryText(false), Text("s= ~&k=Az09-.&n m=x"));
    }

    void urlEncode_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("keepSafe");
        QTest::addColumn<bool>("toUtf8");
        QTest::addColumn<Text>("expected");
        QTest::newRow("0xAB upper-case") << Text("\xAB") << true << false << Text("%AB");
        // The underscore is outside the kept set, so it is escaped even when keepSafe is true.
        QTest::newRow("underscore") << Text("_") << true << false << Text("%5F");
        QTest::newRow("safe kept") << Text("aZ9-.") << true << false << Text("aZ9-.");
        // keepSafe false escapes every byte: "a" becomes %61 and "." becomes %2E.
        QTest::newRow("everything when not keeping safe") << Text("a.") << false << false << Text("%61%2E");
        QTest::newRow("empty") << Text() << true << true << Text();
        // The same character escapes to two bytes left in the code page and to three once toUtf8
        // converts it.
        QTest::newRow("code page 936 bytes") << Ansi("中") << true << false << Text("%D6%D0");
        QTest::newRow("UTF-8 bytes") << Ansi("中") << true << true << Text("%E4%B8%AD");
    }
    void urlEncode()
    {
        QFETCH(Text, text);
        QFETCH(bool, keepSafe);
        QFETCH(bool, toUtf8);
        QFETCH(Text, expected);
        QCOMPARE(UrlEncode(text, keepSafe, toUtf8), expected);
    }

    void parseQuery()
    {
        NameValueList list;
        // Segments split on "&": "a=1" gives (a, 1); the empty segment between "&&" still gives an
        // empty pair; "b=2=3" keeps name b and value 3; "c", having no "=", gives an empty name
        // and value.
        list.ParseQuery("a=1&&b=2=3&c");
        QList<Text> names;
        QList<Text> values;
        QCOMPARE(list.Names(names), (QList<Text>{"a", "", "b", ""}));
        QCOMPARE(list.Values(values), (QList<Text>{"1", "", "3", ""}));
        list.ClearAll();
        list.ParseQuery("x=%20&");
        // A trailing "&" adds no pair, and values are not percent-decoded.
        QCOMPARE(list.Names(names), QList<Text>{"x"});
        QCOMPARE(list.Get("x"), Text("%20"));
        list.ClearAll();
        list.ParseQuery(Text());
        QVERIFY(list.Names(names).isEmpty());
    }

    void firstPairRules()
    {
        NameValueList list;
        list.Add("k", "1");
        list.Add("K", "case");
        list.Add("k", "2");
        // Names match case-sensitively and Get takes the first match, so "K" and the second "k"
        // are passed over.
        QCOMPARE(list.Get("k"), Text("1"));
        QCOMPARE(list.Get("missing"), Text());
        // Set rewrites only the first matching pair in place, leaving its position and later
        // duplicates alone.
        list.Set("k", "one");
        QCOMPARE(list.ToQueryText(), Text("k=one&K=case&k=2"));
        // Set on an absent name appends a new pair at the end.
        list.Set("new", "n");
        QCOMPARE(list.ToQueryText(), Text("k=one&K=case&k=2&new=n"));
        // Remove drops only the first match; removing an absent name changes nothing.
        list.Remove("k");
        QCOMPARE(list.ToQueryText(), Text("K=case&k=2&new=n"));
        list.Remove("missing");
        QCOMPARE(list.ToQueryText(), Text("K=case&k=2&new=n"));
        // Copies are independent.
        NameValueList copy = list;
        copy.Set("K", "changed");
        QCOMPARE(list.Get("K"), Text("case"));
    }

    void jsonText()
    {
        NameValueList list;
        QCOMPARE(list.ToJsonText(), Text("{}"));
        list.Add("k", "say \"hi\"");
        // Double quotes inside a value are escaped with a backslash.
        QCOMPARE(list.ToJsonText(), Text("{\"k\":\"say \\\"hi\\\"\"}"));
        list.Add("p", "C:\\x");
        QCOMPARE(list.ToJsonText(), Text("{\"k\":\"say \\\"hi\\\"\",\"p\":\"C:\\x\"}"));
    }

    void trimAffix_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("affix");
        QTest::addColumn<Text>("expected");
        QTest::newRow("both ends") << Text(",a,b,") << Text(",") << Text("a,b");
        QTest::newRow("one comma") << Text(",") << Text(",") << Text();
        QTest::newRow("only one each side") << Text(",,a,,") << Text(",") << Text(",a,");
        QTest::newRow("empty affix") << Text(",a,") << Text() << Text(",a,");
        QTest::newRow("longer affix") << Text("--a--") << Text("--") << Text("a");
        // 0xB0 0x40 is one character whose second byte is "@": not an affix.
        QTest::newRow("second byte") << Text("@a\xB0@") << Text("@") << Text("a\xB0@");
    }
    void trimAffix()
    {
        QFETCH(Text, text);
        QFETCH(Text, affix);
        QFETCH(Text, expected);
        QCOMPARE(NameValueList::TrimAffix(text, affix), expected);
        // TrimAffix changes its argument in place as well as returning the result.
        QCOMPARE(text, expected);
    }

    void addWithUtf8()
    {
        NameValueList list;
        // With the third argument true the pair is stored in UTF-8, so Get finds it only under the
        // UTF-8 form of the name.
        list.Add(Ansi("名"), Ansi("值"), true);
        QCOMPARE(list.Get(Ansi("名")), Text());
        QCOMPARE(list.Get(ToUtf8(Ansi("名"))), Text("\xE5\x80\xBC"));
        QCOMPARE(ToUtf8(Ansi("名")), Text("\xE5\x90\x8D"));
        list.ParseQuery(Ansi("键=中"), true);
        QCOMPARE(list.Get("\xE9\x94\xAE"), Text("\xE4\xB8\xAD"));
        // A lone lead byte is no code page 936 text: it becomes U+FFFD.
        QCOMPARE(ToUtf8("a\xB0"), Text("a\xEF\xBF\xBD"));
    }
};

QTEST_GUILESS_MAIN(TestNameValueList)
#include "test_namevaluelist.moc"
