/*
 * JsonDocument is tested as a document held in a script engine and reached by paths such as
 * "a.b[0]", read back either as a plain value or as JSON text, beside PlainJsonData, which reads
 * the same paths without an engine and may decline to answer. Data-driven rows trace parsing
 * strictness, path resolution, counts and type codes; later cases cover editing calls, how copies
 * share or split an engine, the engine's JSON writer, and the support script that LoadSupport
 * installs into an engine lacking JSON.parse or Date.prototype.toJSON. Non-ASCII literals go
 * through Utf8, and ViewAnswer builds the nested answer that the outline case parses twice.
 */
#include "net/codepage.h"
#include "script/jsondocument.h"
#include "script/supportscript.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Only forwards to Ansi; rows pass every literal holding Chinese characters through here, so those
// texts are all built the way Ansi builds them.
Text Utf8(const char *utf8)
{
    return Ansi(utf8);
}
} // namespace

class TestJsonDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns: the text parsed, whether Parse accepts it, the path read, whether GetText returns
    // JSON text rather than the value, and the Text expected. Rejected rows still read: "null" and
    // a bare string literal both fail Parse yet answer "null" as JSON, while empty text answers
    // empty.
    void parseAndRead_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<Text>("path");
        QTest::addColumn<bool>("asJson");
        QTest::addColumn<Text>("expected");
        QTest::newRow("compact object") << Text("{\"data\":{\"definition\":\"x\"}}") << true << Text("data.definition")
                                        << false << Text("x");
        // A line break between tokens makes Parse fail, while a raw CR LF inside a string value
        // parses and reads back as the same two bytes.
        QTest::newRow("line break between tokens")
            << Text("{\"data\":\n{\"definition\":\"x\"}}") << false << Text("data.definition") << false << Text();
        QTest::newRow("CR LF inside a string")
            << Text("{\"a\":\"1\r\n2\"}") << true << Text("a") << false << Text("1\r\n2");
        QTest::newRow("empty text") << Text() << false << Text() << true << Text();
        QTest::newRow("null") << Text("null") << false << Text() << true << Text("null");
        QTest::newRow("bare string literal") << Text("\"abc\"") << false << Text() << true << Text("null");
        QTest::newRow("array, first element") << Text("[1,2,3]") << true << Text("[0]") << true << Text("1");
        // A number has no plain-value form: read without asJson it gives empty Text, with asJson
        // "12.5".
        QTest::newRow("number in value form") << Text("{\"n\":12.5}") << true << Text("n") << false << Text();
        QTest::newRow("number as JSON") << Text("{\"n\":12.5}") << true << Text("n") << true << Text("12.5");
        QTest::newRow("boolean as JSON") << Text("{\"b\":true}") << true << Text("b") << true << Text("true");
        QTest::newRow("missing member") << Text("{\"a\":1}") << true << Text("b.c") << false << Text();
        QTest::newRow("Chinese text") << Utf8("{\"t\":\"公告：你好\"}") << true << Text("t") << false
                                      << Utf8("公告：你好");
        QTest::newRow("escaped Chinese") << Text("{\"t\":\"\\u516c\\u544a\"}") << true << Text("t") << false
                                         << Utf8("公告");
        // U+0E01 has no place in code page 936, so it comes out as '?', giving "a?b".
        QTest::newRow("not in code page 936")
            << Text("{\"t\":\"a\\u0e01b\"}") << true << Text("t") << false << Text("a?b");
        QTest::newRow("escaped backslash")
            << Text("{\"p\":\"C:\\\\dir\"}") << true << Text("p") << false << Text("C:\\dir");
        QTest::newRow("escaped backslash as JSON")
            << Text("{\"p\":\"C:\\\\dir\"}") << true << Text("p") << true << Text("\"C:\\\\dir\"");
        QTest::newRow("U+2400 reads as backslash")
            << Text("{\"p\":\"a\\u2400b\"}") << true << Text("p") << false << Text("a\\b");
        QTest::newRow("nested index path") << Text("{\"nodes\":[{\"children\":[{\"text\":\"h\"}]}]}") << true
                                           << Text("nodes[0].children[0].text") << false << Text("h");
    }
    void parseAndRead()
    {
        QFETCH(Text, text);
        QFETCH(bool, parsed);
        QFETCH(Text, path);
        QFETCH(bool, asJson);
        QFETCH(Text, expected);
        JsonDocument document;
        QCOMPARE(document.Parse(text), parsed);
        QCOMPARE(document.GetText(path, asJson), expected);
        // After a rejected Parse the document answers as empty: no elements, type code 0, and
        // empty text for any path.
        if (!parsed) {
            QCOMPARE(document.Count(), 0);
            QCOMPARE(document.TypeOf(), 0);
            QCOMPARE(document.GetText("data"), Text());
        }
    }

    // The announcement and update roads: the view answer, then the outline inside its definition.
    void outlineRoad()
    {
        // The definition holds its own JSON with escaped quotes and a doubled backslash, so
        // reading it out of the answer must give back the exact text before it can be parsed a
        // second time.
        const Text definition =
            Utf8("{\"nodes\":[{\"children\":[{\"text\":\"v2.1\"}]},"
                 "{\"children\":[{\"text\":\"第一行\"},{\"text\":\"<b>2</b>\"},{\"text\":\"C:\\\\x\"}]},"
                 "{\"children\":[{\"text\":\"<a href=\\\"https://d.example/k\\\">下载</a>\"}]}]}");
        JsonDocument answer;
        QVERIFY(answer.Parse(ViewAnswer(definition)));
        const Text read = answer.GetText("data.definition");
        QCOMPARE(read, definition);

        JsonDocument outline;
        QVERIFY(outline.Parse(read));
        QCOMPARE(outline.GetText("nodes[0].children[0].text"), Text("v2.1"));
        QCOMPARE(outline.GetText("nodes[2].children[0].text"), Utf8("<a href=\"https://d.example/k\">下载</a>"));
        QCOMPARE(outline.Count("nodes[1].children"), 3);
        QCOMPARE(outline.GetText("nodes[1].children[0].text"), Utf8("第一行"));
        QCOMPARE(outline.GetText("nodes[1].children[1].text"), Text("<b>2</b>"));
        QCOMPARE(outline.GetText("nodes[1].children[2].text"), Text("C:\\x"));
        // There are three nodes, 0 to 2, so node 3 counts 0 and reads as empty rather than
        // failing.
        QCOMPARE(outline.Count("nodes[3].children"), 0);
        QCOMPARE(outline.GetText("nodes[3].children[0].text"), Text());
    }

    // The reader without an engine, against the engine on the same text: where it answers it gives exactly what
    // the engine gives, and it answers for the documents' plain shape. It must leave to the engine every text
    // where a literal and JSON part ways.
    void plainDataMatchesEngine_data()
    {
        // Each row says whether PlainJsonData should answer; only where it does is its result
        // compared with JsonDocument's on the same path, so a declined row never checks the
        // engine's value.
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("path");
        QTest::addColumn<bool>("count");    // Count(path) rather than GetText(path)
        QTest::addColumn<bool>("answered"); // by the reader without an engine
        const Text outline = Utf8("{\"nodes\":[{\"children\":[{\"text\":\"v2.1\"}]},"
                                  "{\"children\":[{\"text\":\"第一行\"},{\"text\":\"C:\\\\x\"}]},"
                                  "{\"children\":[{\"text\":\"<a href=\\\"https://d.example/k\\\">下载</a>\"}]}]}");
        QTest::newRow("outline head") << outline << Text("nodes[0].children[0].text") << false << true;
        QTest::newRow("outline line") << outline << Text("nodes[1].children[0].text") << false << true;
        QTest::newRow("outline backslash") << outline << Text("nodes[1].children[1].text") << false << true;
        QTest::newRow("outline link") << outline << Text("nodes[2].children[0].text") << false << true;
        QTest::newRow("outline lines") << outline << Text("nodes[1].children") << true << true;
        // Node 1 of this outline has two children, so index 2 is past the end and is left to the
        // engine; a count on an object is declined likewise.
        QTest::newRow("outline index past the end") << outline << Text("nodes[1].children[2].text") << false << false;
        QTest::newRow("count of an object") << outline << Text("nodes[0]") << true << false;
        QTest::newRow("view answer") << ViewAnswer(outline) << Text("data.definition") << false << true;
        QTest::newRow("spaces and literals")
            << Text("{ \"b\" : true , \"z\" : null, \"n\" : -1.5e-3, \"t\" : \"x\" }") << Text("t") << false << true;
        QTest::newRow("escapes") << Text("{\"t\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u516c\\u00e9\"}") << Text("t") << false
                                 << true;
        QTest::newRow("U+2400") << Text("{\"t\":\"a\\u2400b\"}") << Text("t") << false << true;
        QTest::newRow("raw CR LF in a string") << Text("{\"t\":\"1\r\n2\"}") << Text("t") << false << true;
        QTest::newRow("surrogate pair") << Text("{\"t\":\"\\ud83d\\ude00\"}") << Text("t") << false << true;
        QTest::newRow("escaped line separator") << Text("{\"t\":\"a\\u2028b\"}") << Text("t") << false << true;
        QTest::newRow("big numbers") << Text("{\"n\":1e400,\"m\":-123456789012345678901234567890,\"t\":\"x\"}")
                                     << Text("t") << false << true;
        QTest::newRow("root array") << Text("[\"a\",[\"b\"]]") << Text("[1][0]") << false << true;
        QTest::newRow("nested 60 deep") << Text(QByteArray(60, '[') + "\"x\"" + QByteArray(60, ']'))
                                        << Text(QByteArray("[0]").repeated(60)) << false << true;

        // Sixty levels of arrays are still answered and eighty are not, so the plain reader's
        // depth limit lies between the two.
        QTest::newRow("nested 80 deep") << Text(QByteArray(80, '[') + "\"x\"" + QByteArray(80, ']'))
                                        << Text(QByteArray("[0]").repeated(80)) << false << false;
        // From here on the plain reader must decline: repeated names, __proto__ written plainly or
        // escaped, lone surrogates, syntax errors, apostrophe quoting, raw tabs, a line break
        // between tokens, trailing code, a number value, a missing member, a step that does not
        // fit the value's kind, and a path beginning "da.".
        QTest::newRow("duplicate names") << Text("{\"t\":\"1\",\"t\":\"2\"}") << Text("t") << false << false;
        QTest::newRow("__proto__") << Text("{\"__proto__\":{\"t\":\"x\"}}") << Text("t") << false << false;
        QTest::newRow("escaped __proto__")
            << Text("{\"\\u005f_proto__\":{\"t\":\"x\"}}") << Text("t") << false << false;
        QTest::newRow("lone high surrogate") << Text("{\"t\":\"a\\ud800b\"}") << Text("t") << false << false;
        QTest::newRow("lone low surrogate") << Text("{\"t\":\"\\udc00\"}") << Text("t") << false << false;
        QTest::newRow("leading zero") << Text("{\"n\":010,\"t\":\"x\"}") << Text("t") << false << false;
        QTest::newRow("trailing comma") << Text("{\"t\":\"x\",}") << Text("t") << false << false;
        QTest::newRow("apostrophes") << Text("{'t':'x'}") << Text("t") << false << false;
        QTest::newRow("raw tab in a string") << Text("{\"t\":\"a\tb\"}") << Text("t") << false << false;
        QTest::newRow("line break between tokens") << Text("{\"t\":\n\"x\"}") << Text("t") << false << false;
        QTest::newRow("code") << Text("{\"t\":\"x\"}.t") << Text("t") << false << false;
        QTest::newRow("number") << Text("{\"t\":5}") << Text("t") << false << false;
        QTest::newRow("missing") << Text("{\"t\":\"x\"}") << Text("u") << false << false;
        QTest::newRow("index into an object") << Text("{\"t\":{\"0\":\"x\"}}") << Text("t[0]") << false << false;
        QTest::newRow("name on an array") << Text("{\"t\":[\"x\"]}") << Text("t.length") << false << false;
        QTest::newRow("the root's own name") << Text("{\"t\":\"x\"}") << Text("da.t") << false << false;
    }
    void plainDataMatchesEngine()
    {
        QFETCH(Text, text);
        QFETCH(Text, path);
        QFETCH(bool, count);
        QFETCH(bool, answered);
        // Both readers take the same text; the engine's Parse result is not checked, since several
        // rows are meant to be rejected by one or both.
        PlainJsonData plain;
        plain.Read(text);
        JsonDocument document;
        document.Parse(text);
        // For count rows the plain reader's optional is set against Count, otherwise against
        // GetText; an empty optional skips the comparison.
        if (count) {
            const std::optional<int> read = plain.Count(path);
            QCOMPARE(read.has_value(), answered);
            if (read)
                QCOMPARE(*read, document.Count(path));
        } else {
            const std::optional<Text> read = plain.GetText(path);
            QCOMPARE(read.has_value(), answered);
            if (read)
                QCOMPARE(*read, document.GetText(path));
        }
    }

    // Count gives a length only for arrays: an object, a string, a missing member, a member under
    // a missing parent and an empty array all give 0, and an empty path counts the root array, 3
    // for [1,2,3].
    void count_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("path");
        QTest::addColumn<int>("expected");
        QTest::newRow("root array") << Text("[1,2,3]") << Text() << 3;
        QTest::newRow("object") << Text("{\"o\":{\"a\":1}}") << Text("o") << 0;
        QTest::newRow("string") << Text("{\"s\":\"abc\"}") << Text("s") << 0;
        QTest::newRow("missing") << Text("{\"s\":\"abc\"}") << Text("t") << 0;
        QTest::newRow("missing parent") << Text("{\"s\":\"abc\"}") << Text("t.u") << 0;
        QTest::newRow("empty array") << Text("{\"a\":[]}") << Text("a") << 0;
    }
    void count()
    {
        QFETCH(Text, text);
        QFETCH(Text, path);
        QFETCH(int, expected);
        JsonDocument document;
        QVERIFY(document.Parse(text));
        QCOMPARE(document.Count(path), expected);
    }

    // Type codes as the rows show them: 0 for null or a missing member, -1 when a step before the
    // last is missing, 1 boolean, 2 number, 4 object, 5 array, 6 string; the object root here
    // gives 4.
    void typeOf_data()
    {
        QTest::addColumn<Text>("path");
        QTest::addColumn<int>("expected");
        QTest::newRow("null") << Text("z") << 0;
        QTest::newRow("missing") << Text("nothing") << 0;
        QTest::newRow("missing parent") << Text("nothing.more") << -1;
        QTest::newRow("boolean") << Text("b") << 1;
        QTest::newRow("number") << Text("n") << 2;
        QTest::newRow("object") << Text("o") << 4;
        QTest::newRow("array") << Text("a") << 5;
        QTest::newRow("string") << Text("s") << 6;
        QTest::newRow("root") << Text() << 4;
    }
    void typeOf()
    {
        QFETCH(Text, path);
        QFETCH(int, expected);
        JsonDocument document;
        QVERIFY(document.Parse("{\"z\":null,\"b\":false,\"n\":0,\"o\":{},\"a\":[],\"s\":\"\"}"));
        QCOMPARE(document.TypeOf(path), expected);
    }

    void paths()
    {
        JsonDocument document;
        QVERIFY(document.Parse("{\"x\":\"root x\",\"data\":{\"definition\":\"d\"}}"));
        // Begins with the root's name and names a value: taken as it is.
        Text path = "da.x";
        QVERIFY(document.ResolvePath(path));
        QCOMPARE(path, Text("da.x"));
        QCOMPARE(document.GetText("da.x"), Text("root x"));
        // Begins with "da" only as text: made relative to the root.
        path = "data.definition";
        QVERIFY(document.ResolvePath(path));
        QCOMPARE(path, Text("da.data.definition"));
        // "[0]" is still rewritten, to "da[0]", but ResolvePath returns false because the object
        // root holds no element 0.
        path = "[0]";
        QVERIFY(!document.ResolvePath(path));
        QCOMPARE(path, Text("da[0]"));
        // An empty path resolves to the root alone.
        path = Text();
        QVERIFY(document.ResolvePath(path));
        QCOMPARE(path, Text("da"));
        // The caller's text is never changed by an operation.
        const Text caller = "x";
        QCOMPARE(document.GetText(caller), Text("root x"));
        QCOMPARE(caller, Text("x"));
    }

    void backslashRoundTrip()
    {
        JsonDocument document;
        // The C++ literal holds one backslash, C:\dir; SetValue stores it as a value and GetText
        // gives it back unchanged.
        QVERIFY(document.SetValue("a", "C:\\dir"));
        QCOMPARE(document.GetText("a"), Text("C:\\dir"));
        // The stored backslash stands once, unescaped, in the document's text.
        QCOMPARE(document.ToText(), Text("{\"a\":\"C:\\dir\"}"));
        QCOMPARE(document.GetJson("a"), Text("\"C:\\dir\""));

        // This text mixes double quotes, CR LF, an apostrophe, a literal backslash before n, and
        // Chinese; SetValue then GetText must return it byte for byte.
        const Text awkward = Utf8("say \"hi\"\r\nit's \\n 中文");
        QVERIFY(document.SetValue("b", awkward));
        QCOMPARE(document.GetText("b"), awkward);
    }

    void apostrophe()
    {
        JsonDocument document;
        QVERIFY(document.Parse("{\"list\":[\"a\"]}"));
        // An apostrophe is accepted by SetValue but refused by Push, onto an existing list or a
        // new member, and by SetElement; each refusal leaves the document as it was, the list
        // still ["a"] and "fresh" never created.
        QVERIFY(document.SetValue("s", "it's"));
        QCOMPARE(document.GetText("s"), Text("it's"));
        QVERIFY(!document.Push("it's", "list"));
        QVERIFY(!document.Push("it's", "fresh"));
        QVERIFY(!document.SetElement(0, "list", "it's"));
        QCOMPARE(document.GetJson("list"), Text("[\"a\"]"));
        QCOMPARE(document.TypeOf("fresh"), 0);
    }

    void setValueAsJson()
    {
        JsonDocument document;
        QVERIFY(document.Parse("{\"m\":{\"k\":1,\"s\":\"a\"},\"arr\":[1]}"));
        // With the JSON flag and empty text, SetValue makes a missing member an empty object and
        // leaves an existing object as it is.
        QVERIFY(document.SetValue("missing", Text(), true));
        QCOMPARE(document.TypeOf("missing"), 4);
        QCOMPARE(document.GetJson("missing"), Text("{}"));
        QVERIFY(document.SetValue("m", Text(), true));
        QCOMPARE(document.GetJson("m"), Text("{\"k\":1,\"s\":\"a\"}"));
        // A merge: plain values replaced (numbers included), new members added, arrays appended to.
        QVERIFY(document.SetValue("m", "{\"s\":\"b\",\"k\":2,\"new\":{\"x\":true}}", true));
        // Trace: m was {"k":1,"s":"a"}; the merge replaces k with 2 and s with "b" in their
        // existing places and appends new after them; arr [1] merged with [2,3] becomes [1,2,3]
        // rather than being replaced.
        QCOMPARE(document.GetJson("m"), Text("{\"k\":2,\"s\":\"b\",\"new\":{\"x\":true}}"));
        QVERIFY(document.SetValue("arr", "[2,3]", true));
        QCOMPARE(document.GetJson("arr"), Text("[1,2,3]"));
    }

    void memberNames()
    {
        JsonDocument document;
        QVERIFY(document.SetValue("b", "1"));
        QVERIFY(document.SetValue("a", "2"));
        // MemberNames replaces the list's content, so "stale" is gone, and returns the count;
        // members set one after another come back in that order, b before a.
        QList<Text> names{"stale"};
        QCOMPARE(document.MemberNames(&names), 2);
        QCOMPARE(names, (QList<Text>{"b", "a"}));
        // Integer-like names come first in the engine's for-in order; functions are left out.
        QVERIFY(document.Parse("{\"o\":{\"b\":1,\"2\":2,\"a\":3,\"1\":4},\"arr\":[1,2]}"));
        QVERIFY(document.SetExpression("o.f", "(function () {})"));
        QCOMPARE(document.MemberNames(&names, "o"), 4);
        QCOMPARE(names, (QList<Text>{"1", "2", "b", "a"}));
        // An array gives no member names: the count is 0 and the list is emptied; a null list
        // pointer still gets the count.
        QCOMPARE(document.MemberNames(&names, "arr"), 0);
        QVERIFY(names.isEmpty());
        QCOMPARE(document.MemberNames(nullptr, "o"), 4);
    }

    void copiesShareGetObjectDoesNot()
    {
        JsonDocument first;
        QVERIFY(first.Parse("{\"obj\":{\"k\":\"v\"},\"list\":[{\"e\":1},{\"e\":2}]}"));
        // A plain copy shares the engine with its source, so a value set through second is read
        // through first.
        JsonDocument second = first;
        QVERIFY(second.SetValue("added", "yes"));
        QCOMPARE(first.GetText("added"), Text("yes"));
        QCOMPARE(first.GetEngine(), second.GetEngine());

        // The engine starts at a document's first request; copies made before it share it all the same.
        JsonDocument unused;
        JsonDocument early = unused;
        QVERIFY(early.SetValue("k", "v"));
        QCOMPARE(unused.GetText("k"), Text("v"));
        QCOMPARE(unused.GetEngine(), early.GetEngine());

        // GetObject gives a detached copy: k still reads "v" in first after the copy changes it,
        // and "changed" in the copy after first changes it.
        JsonDocument copy = first.GetObject("obj");
        QCOMPARE(copy.GetText("k"), Text("v"));
        QVERIFY(copy.SetValue("k", "changed"));
        QCOMPARE(first.GetText("obj.k"), Text("v"));
        QVERIFY(first.SetValue("obj.k", "first"));
        QCOMPARE(copy.GetText("k"), Text("changed"));

        // Backslashes survive the copy, stored by SetValue or written in script.
        QVERIFY(first.SetValue("obj.path", "C:\\dir\\new\\\\x"));
        QCOMPARE(first.GetObject("obj").GetText("path"), Text("C:\\dir\\new\\\\x"));
        // Index 2 is one past the end of the two-element list, so SetElement appends; the script
        // literal holds an escaped backslash, stored as one, so it reads a\b.
        QVERIFY(first.SetElement(2, "list", "{k: 'a\\\\b'}", true));
        QCOMPARE(first.GetElementObject(2, "list").GetText("k"), Text("a\\b"));

        // GetElementObject, like GetObject, gets its own engine; GetObject on a missing member
        // gives a document of type 0.
        JsonDocument element = first.GetElementObject(1, "list");
        QCOMPARE(element.GetText("e", true), Text("2"));
        QVERIFY(element.GetEngine() != first.GetEngine());
        QCOMPARE(first.GetObject("nothing").TypeOf(), 0);

        // Parse gives the parsing handle a fresh engine; the other handle keeps the old document.
        QVERIFY(second.Parse("{\"other\":1}"));
        QCOMPARE(first.GetText("added"), Text("yes"));
        QCOMPARE(second.GetText("added"), Text());
    }

    void editing()
    {
        JsonDocument document;
        // Push onto a missing member creates the list; with the JSON flag the text is stored as an
        // object and reads back with the flag as the same JSON.
        QVERIFY(document.Push("a", "list"));
        QVERIFY(document.Push("{\"k\":1}", "list", true));
        QCOMPARE(document.Count("list"), 2);
        QCOMPARE(document.GetElementText(0, "list"), Text("a"));
        QCOMPARE(document.GetElementText(1, "list", true), Text("{\"k\":1}"));
        QVERIFY(document.SetElement(0, "list", "b"));
        // Index 2 equals the count, so SetElement appends 7; RemoveElement(1) then drops the
        // object and shifts 7 down to index 1.
        QVERIFY(document.SetElement(2, "list", "7", true));
        QCOMPARE(document.GetJson("list"), Text("[\"b\",{\"k\":1},7]"));
        QVERIFY(document.RemoveElement(1, "list"));
        QCOMPARE(document.GetJson("list"), Text("[\"b\",7]"));

        QVERIFY(document.SetNumber("n", 42));
        QCOMPARE(document.GetJson("n"), Text("42"));
        QVERIFY(document.SetNumber("f", 0.1));
        QCOMPARE(document.GetJson("f"), Text("0.1"));
        QCOMPARE(document.GetNumber("f"), 0.1);
        // 1e15 is written in full digits, not exponent form; GetNumber gives 0 both for a missing
        // member and for a non-number such as the list.
        QVERIFY(document.SetNumber("big", 1e15));
        QCOMPARE(document.GetJson("big"), Text("1000000000000000"));
        QCOMPARE(document.GetNumber("missing"), 0.0);
        QCOMPARE(document.GetNumber("list"), 0.0);

        // SetExpression evaluates script, so the unquoted key and apostrophe-quoted string come
        // out as plain JSON; Delete leaves type 0 and Clear resets the whole text to {}.
        QVERIFY(document.SetExpression("e", "[1, 'two', {three: 3}]"));
        QCOMPARE(document.GetJson("e"), Text("[1,\"two\",{\"three\":3}]"));
        QVERIFY(document.Delete("e"));
        QCOMPARE(document.TypeOf("e"), 0);
        QVERIFY(document.Clear());
        QCOMPARE(document.ToText(), Text("{}"));
    }

    // The writer's output rules, read straight from the engine so no code page conversion is involved.
    void stringify_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("soft hyphen") << u"'\\u00ad'"_qs << u"\"\\u00ad\""_qs;
        QTest::newRow("line separator") << u"'\\u2028'"_qs << u"\"\\u2028\""_qs;
        QTest::newRow("delete") << u"'\\u007f'"_qs << u"\"\\u007f\""_qs;
        QTest::newRow("control") << u"'\\u0001'"_qs << u"\"\\u0001\""_qs;
        QTest::newRow("byte order mark") << u"'\\ufeff'"_qs << u"\"\\ufeff\""_qs;
        QTest::newRow("U+2400 unescaped") << u"'\\u2400'"_qs << u"\"\u2400\""_qs;
        QTest::newRow("named escapes") << u"'\"\\\\\\b\\t\\n\\f\\r/'"_qs << u"\"\\\"\\\\\\b\\t\\n\\f\\r/\""_qs;
        QTest::newRow("other characters unescaped")
            << u"'\\u00e9\\u4e2d\\u0605\\u0604'"_qs << u"\"\u00e9\u4e2d\u0605\\u0604\""_qs;
        // Members holding undefined or a function are dropped from objects and become null in
        // arrays, as NaN and -Infinity do; -0 is written 0, 1e21 as 1e+21, and a top-level
        // undefined gives an empty QString.
        QTest::newRow("undefined and functions")
            << u"({b: 1, u: undefined, f: function () {}, a: [undefined, function () {}, 1], n: NaN, i: -Infinity})"_qs
            << u"{\"b\":1,\"a\":[null,null,1],\"n\":null,\"i\":null}"_qs;
        QTest::newRow("inherited members left out") << u"Object.create({inherited: 1})"_qs << u"{}"_qs;
        QTest::newRow("numbers") << u"[0.5, -0, 1e21, 123456789012]"_qs << u"[0.5,0,1e+21,123456789012]"_qs;
        QTest::newRow("top-level undefined") << u"undefined"_qs << QString();
    }
    void stringify()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        JsonDocument document;
        QCOMPARE(document.GetEngine()->EvalText(u"JSON.stringify("_qs + expression + u")"_qs), expected);
    }

    void supportHelpers()
    {
        JsonDocument document;
        // A document's engine already holds JSON.parse, Date.prototype.toJSON, toJSONString on
        // objects and parseJSON on strings.
        ScriptEngine &engine = *document.GetEngine();
        QVERIFY(
            engine.EvalTruth(u"typeof JSON.parse === 'function' && typeof Date.prototype.toJSON === 'function'"_qs));
        QCOMPARE(engine.EvalText(u"({a: [1]}).toJSONString()"_qs), u"{\"a\":[1]}"_qs);
        QCOMPARE(engine.EvalText(u"'{\"k\":2}'.parseJSON().k"_qs), u"2"_qs);
        // toJSONString is enumerable on Object.prototype; get__name_All on a string gives empty
        // text and get__count on an object with a length member gives 0.
        QVERIFY(engine.EvalTruth(u"Object.prototype.propertyIsEnumerable('toJSONString')"_qs));
        QCOMPARE(engine.EvalText(u"get__name_All('text')"_qs), QString());
        QCOMPARE(engine.EvalNumber(u"get__count({length: 3})"_qs), 0.0);
    }

    // Engines without a JSON reader or toJSON methods get ours; this engine has both, so take them away first.
    void supportForEnginesWithoutThem()
    {
        ScriptEngine engine;
        // Deleting the engine's own JSON.parse and Date.prototype.toJSON makes LoadSupport install
        // its replacements, which the checks below then exercise.
        QVERIFY(engine.RunTrustedCode(u"delete JSON.parse; delete Date.prototype.toJSON"_qs));
        QVERIFY(LoadSupport(engine));
        // The script source holds four backslashes, the string literal two, and JSON decodes those
        // to one, giving x\y.
        QCOMPARE(engine.EvalText(u"JSON.parse('{\"a\":[1,\"x\\\\\\\\y\"]}').a[1]"_qs), u"x\\y"_qs);
        // The replacement JSON.parse rejects text holding a call, so RunCode fails; a reviver is
        // honoured, turning element 0 into 5.
        QVERIFY(!engine.RunCode(u"JSON.parse('{\"a\":alert(1)}')"_qs));
        QCOMPARE(engine.EvalNumber(u"JSON.parse('[1,2]', function (k, v) { return k === '0' ? 5 : v; })[0]"_qs), 5.0);
        // The support toJSON writes whole seconds, so 678 ms drops out; an invalid date becomes
        // null and String, Number and Boolean wrappers are written as their values.
        QCOMPARE(engine.EvalText(u"new Date(Date.UTC(2020, 0, 2, 3, 4, 5, 678)).toJSON()"_qs),
                 u"2020-01-02T03:04:05Z"_qs);
        QCOMPARE(
            engine.EvalText(u"JSON.stringify([new Date(NaN), new String('s'), new Number(5), new Boolean(false)])"_qs),
            u"[null,\"s\",5,false]"_qs);
    }

private:
    // The view endpoint's answer as the reader receives it: UTF-8 JSON turned into code page 936.
    static Text ViewAnswer(const Text &definition)
    {
        // The definition goes in as a string member, so the compact UTF-8 output escapes its
        // quotes and backslashes once more before Utf8ToAnsi converts the whole answer to code
        // page 936.
        const QJsonObject data{{u"definition"_qs, AnsiToQString(definition)}, {u"title"_qs, u"公告"_qs}};
        const QJsonObject answer{{u"code"_qs, 0}, {u"data"_qs, data}};
        return Utf8ToAnsi(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(TestJsonDocument)
#include "test_jsondocument.moc"
