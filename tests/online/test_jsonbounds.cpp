/*
 * Checks IsBoundedJson, which accepts a text only when it is strict JSON with an object or array
 * at its root and stays within bounds on total bytes, elements per array, members per object and
 * nesting depth. The grammar rows use the default bounds, the bounds rows set small ones to hit
 * each edge, and defaultBounds probes where the defaults lie. String bytes follow code page 936,
 * so a lead byte must be followed by a trail byte in range.
 */
#include "online/jsonbounds.h"

#include <QTest>

class TestJsonBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grammar_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("object") << Text(R"({"a":1,"b":{"c":"d"}})") << true;
        QTest::newRow("every kind of value") << Text(R"([1,"x",true,false,null,{},[]])") << true;
        QTest::newRow("white space around and between") << Text(" \t{ \"a\" : [ 1 , 2 ] }\r\n") << true;
        // Integers of any length are accepted; the digits are checked, not the range.
        QTest::newRow("numbers") << Text("[0,-0,1.5,-2e10,3E+2,4e-3,12345678901234567890]") << true;
        // A lone surrogate escape passes, since a unicode escape needs only four hex digits.
        QTest::newRow("every escape") << Text("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\"]") << true;
        // Raw CR and LF inside a string are accepted, while a raw tab and a zero byte are refused
        // below.
        QTest::newRow("raw line breaks inside a string") << Text("[\"a\r\nb\"]") << true;
        QTest::newRow("leading zero") << Text("[01]") << false;
        QTest::newRow("fraction without digits") << Text("[1.]") << false;
        QTest::newRow("exponent without digits") << Text("[1e+]") << false;
        QTest::newRow("plus sign") << Text("[+1]") << false;
        QTest::newRow("minus alone") << Text("[-]") << false;
        QTest::newRow("hexadecimal") << Text("[0x10]") << false;
        QTest::newRow("script words") << Text("[NaN,Infinity,undefined]") << false;
        QTest::newRow("unknown escape") << Text(R"(["\x41"])") << false;
        QTest::newRow("short unicode escape") << Text(R"(["\u12"])") << false;
        QTest::newRow("raw tab inside a string") << Text("[\"a\tb\"]") << false;
        // The length 7 keeps the zero byte and the bytes after it in the text.
        QTest::newRow("zero byte inside a string") << Text("[\"a\0b\"]", 7) << false;
        QTest::newRow("apostrophes") << Text("['a']") << false;
        QTest::newRow("unquoted name") << Text("{a:1}") << false;
        QTest::newRow("word with more letters") << Text("[truex]") << false;
        QTest::newRow("cut word") << Text("[nul]") << false;
        QTest::newRow("trailing comma in array") << Text("[1,]") << false;
        QTest::newRow("trailing comma in object") << Text(R"({"a":1,})") << false;
        QTest::newRow("leading comma") << Text("[,1]") << false;
        QTest::newRow("missing comma") << Text("[1 2]") << false;
        QTest::newRow("missing colon") << Text(R"({"a" 1})") << false;
        QTest::newRow("crossed brackets") << Text(R"({"a":[1,2}])") << false;
        QTest::newRow("unclosed") << Text(R"({"a":[1)") << false;
        QTest::newRow("unclosed string") << Text(R"(["a)") << false;
        QTest::newRow("a call in place of a value") << Text("[(function(){for(;;){}})()]") << false;
        // Nothing but white space may follow the root value.
        QTest::newRow("a second value after the root") << Text("{},(function(){for(;;){}})()") << false;
        QTest::newRow("a comment after the root") << Text("[]//") << false;
        // Parsing evaluates the text, and a string evaluates its content as code.
        QTest::newRow("bare string") << Text(R"("for(;;){}")") << false;
        // Only an object or array may be the root; any scalar is refused.
        QTest::newRow("bare number") << Text("1") << false;
        QTest::newRow("null") << Text("null") << false;
        QTest::newRow("empty") << Text() << false;
        QTest::newRow("white space only") << Text(" \r\n") << false;
        // Code page 936: the second byte of 運 is a backslash, which must neither escape the quote after it
        // nor start an escape; the engine reads the pair as one character.
        QTest::newRow("second byte a backslash") << Text("[\"\xDF\\\"]") << true;
        QTest::newRow("second byte a backslash in a name") << Text("{\"\xDF\\\":1}") << true;
        QTest::newRow("euro sign and 0xFF stand alone") << Text("[\"\x80\xFF\"]") << true;
        // A lead byte needs a trail byte: neither the closing quote, nor the end of the text, nor
        // a byte out of range can serve as one.
        QTest::newRow("first byte before the closing quote") << Text("[\"\x81\"]") << false;
        QTest::newRow("first byte at the end") << Text("[\"\x81") << false;
        QTest::newRow("second byte out of range") << Text("[\"\x81\x7F\"]") << false;
        // After the root only ASCII white space counts, so a double-byte space is refused.
        QTest::newRow("full-width space outside a string") << Text("[1]\xA1\xA1") << false;
    }
    void grammar()
    {
        QFETCH(Text, text);
        QFETCH(bool, accepted);
        QCOMPARE(IsBoundedJson(text), accepted);
    }

    void bounds_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("elements at the bound") << Text("[1,2,3]") << true;
        QTest::newRow("one element more") << Text("[1,2,3,4]") << false;
        // The element bound counts each array on its own: the outer array and each inner one hold
        // at most three.
        QTest::newRow("each array counts its own") << Text("[[1,2,3],[1,2,3],[]]") << true;
        QTest::newRow("members at the bound") << Text(R"({"a":1,"b":2,"c":3})") << true;
        QTest::newRow("one member more") << Text(R"({"a":1,"b":2,"c":3,"d":4})") << false;
        // Object, array, object is depth 3; the empty array inside makes 4.
        QTest::newRow("nested at the bound") << Text(R"({"a":[{"b":1}]})") << true;
        QTest::newRow("nested one deeper") << Text(R"({"a":[{"b":[]}]})") << false;
        // The byte bound covers the whole text: 34 digits plus the bracket and quote on each side
        // make 38.
        QTest::newRow("bytes at the bound") << Text(R"(["0123456789012345678901234567890123"])") << true;
        QTest::newRow("one byte more") << Text(R"(["01234567890123456789012345678901234"])") << false;
    }
    void bounds()
    {
        QFETCH(Text, text);
        QFETCH(bool, accepted);
        // Small bounds, so that each row sits at an edge or one past it.
        QCOMPARE(IsBoundedJson(text, {.bytes = 38, .elements = 3, .members = 3, .depth = 3}), accepted);
    }

    // The defaults stand far above a real document and far below what hurts the engine.
    void defaultBounds()
    {
        const auto array = [](int elements) {
            Text text = "[0";
            for (int i = 1; i < elements; ++i)
                text += ",0";
            return text + "]";
        };
        // The default element bound is 10000: one element more is refused.
        QVERIFY(IsBoundedJson(array(10000)));
        QVERIFY(!IsBoundedJson(array(10001)));
        // A string of 128 KiB is over the default byte bound.
        QVERIFY(!IsBoundedJson("[\"" + Text(128 * 1024, 'x') + "\"]"));
        // 64 nested arrays fit the default depth; 100000 do not.
        QVERIFY(IsBoundedJson(Text(64, '[') + Text(64, ']')));
        QVERIFY(!IsBoundedJson(Text(100000, '[') + Text(100000, ']')));
    }
};

// Runs under QCoreApplication, since no widget is built here.
QTEST_GUILESS_MAIN(TestJsonBounds)
#include "test_jsonbounds.moc"
