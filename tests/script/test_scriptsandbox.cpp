/*
 * Checks the script sandbox behind JsonDocument and ScriptEngine: the global object holds only
 * standard names, and code that loops, recurses or builds huge values fails within two seconds
 * while the document and engine stay usable. Further slots check the hostile definitions from
 * HostileDefinitions through ReadOutline, when the engine puts its bounds in place, conversions
 * that throw or loop, the time budget shared across requests and a caller's deadline, and ordinary
 * code still giving ordinary results. Each slot makes its own document or engine, except that a
 * document and its copy share one engine.
 */
#include "script/jsondocument.h"
#include "script/scriptengine.h"
#include "support/hostiledefinitions.h"

#include <QElapsedTimer>
#include <QTest>

// Parse evaluates text from the network as code: hostile texts must come back as failures, in time, with
// the process and the document still usable.
class TestScriptSandbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hostNamesAreAbsent_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"console", "Qt", "print", "require", "XMLHttpRequest", "gc", "qsTr", "URL",
                                 "importScripts", "WorkerScript", "Component"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void hostNamesAreAbsent()
    {
        QFETCH(QString, name);
        JsonDocument document;
        // typeof gives "undefined" for an undeclared name without throwing, so each row passes
        // only if the name was never defined.
        QCOMPARE(document.GetEngine()->EvalText(u"typeof "_qs + name), u"undefined"_qs);
    }

    void onlyStandardGlobals()
    {
        ScriptEngine engine;
        QVERIFY(engine.IsReady());
        // The default sort orders by UTF-16 code, so capitalized names come before lowercase ones;
        // any added or missing global breaks the exact comparison.
        const QString names = engine.EvalText(u"Object.getOwnPropertyNames(this).sort().join(' ')"_qs);
        QCOMPARE(names, u"Array ArrayBuffer Atomics Boolean DataView Date Error EvalError Float32Array Float64Array "
                        "Function Infinity Int16Array Int32Array Int8Array JSON Map Math NaN Number Object Promise "
                        "Proxy RangeError ReferenceError Reflect RegExp Set SharedArrayBuffer String Symbol "
                        "SyntaxError TypeError URIError Uint16Array Uint32Array Uint8Array Uint8ClampedArray WeakMap "
                        "WeakSet decodeURI decodeURIComponent encodeURI encodeURIComponent escape eval isFinite "
                        "isNaN parseFloat parseInt undefined unescape"_qs);
        QCOMPARE(engine.EvalText(u"typeof Function.prototype.connect"_qs), u"undefined"_qs);
        // No module loading: the engine does not even know the syntax.
        QVERIFY(!engine.RunCode(u"import('/etc/passwd')"_qs));
        QVERIFY(!engine.RunCode(u"import x from '/etc/passwd'"_qs));
    }

    void runawayScripts_data()
    {
        QTest::addColumn<Text>("text");
        // Each row must fail: some never stop, others ask for sizes such as 2^31 characters from
        // repeat or 2^28 array elements from fill.
        QTest::newRow("endless loop") << Text("(function () { for (;;) {} })()");
        QTest::newRow("endless loop in an object") << Text("{\"a\": (function () { while (true) {} })()}");
        QTest::newRow("deep recursion") << Text("(function f(n) { return f(n + 1) + 1; })(0)");
        QTest::newRow("doubling string") << Text("(function () { var s = 'x'; for (;;) s += s; })()");
        // No loop here: forty doublings in straight-line code ask for 2^40 characters.
        QTest::newRow("doubling string, no loop")
            << Text("(function () { var s = 'x'; " + Text("s = s + s; ").repeated(40) + "return s; })()");
        QTest::newRow("repeat") << Text("'x'.repeat(Math.pow(2, 31))");
        QTest::newRow("padEnd") << Text("''.padEnd(Math.pow(2, 30), 'ab')");
        // This row and the next build 600 copies of a 2^23-character string, about 5.03 billion
        // characters once put together.
        QTest::newRow("concat") << Text("(function () { var b = 'x'.repeat(1 << 23), a = []; for (var i = 0; i < 600; "
                                        "i++) a.push(b); return ''.concat.apply('', a); })()");
        QTest::newRow("join") << Text("(function () { var b = 'x'.repeat(1 << 23), a = []; for (var i = 0; i < 600; "
                                      "i++) a.push(b); return a.join(''); })()");
        QTest::newRow("fill") << Text("new Array(Math.pow(2, 28)).fill(0)");
        QTest::newRow("split") << Text("'x'.repeat(1 << 24).split('')");
        QTest::newRow("replace") << Text(
            "'x'.repeat(1 << 24).replace(/x/g, 'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy')");
        QTest::newRow("replace with $&") << Text(
            "'x'.repeat(1 << 22).replace(/x+/, "
            "'$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&$&')");
        QTest::newRow("Array.from") << Text("Array.from({length: 1 << 27})");
        QTest::newRow("map over holes") << Text("new Array(1 << 28).map(function (x) { return x; })");
        QTest::newRow("sort") << Text(
            "(function () { var a = []; for (var i = 0; i < 3e5; i++) a.push(Math.random()); a.sort(); return a; })()");
        QTest::newRow("sort with a comparison")
            << Text("(function () { var a = []; for (var i = 0; i < 3e6; i++) a.push(Math.random()); a.sort(function "
                    "(x, y) { return x - y; }); return a; })()");
        QTest::newRow("RegExp split") << Text("/(?:)/[Symbol.split]('x'.repeat(1 << 24))");
        // The callback loops forever from inside a built-in call.
        QTest::newRow("replace with a callback")
            << Text("'x'.repeat(1 << 24).replace(/x/g, function () { for (;;) {} })");
        QTest::newRow("typed array") << Text("new Float64Array(1 << 28)");
        // Each push adds a new object, so memory grows without end.
        QTest::newRow("growing array") << Text("(function () { var a = []; for (;;) a.push({v: a.length}); })()");
    }
    void runawayScripts()
    {
        QFETCH(Text, text);
        JsonDocument document;
        QVERIFY(document.SetValue("before", "1"));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!document.Parse(text));
        // The time bound is 2000 ms; on failure the elapsed milliseconds are printed.
        QVERIFY2(timer.elapsed() < 2000, QByteArray::number(timer.elapsed()).constData());
        // The failed Parse leaves no text and type 0.
        QCOMPARE(document.GetText(), Text());
        QCOMPARE(document.TypeOf(), 0);
        // The document goes on as after any failed Parse (root null, so edits fail), and can be used again.
        QVERIFY(!document.SetValue("after", "2"));
        QVERIFY(document.Clear());
        // After Clear, SetValue works again, and ToText holds only "after": nothing of "before"
        // survives the failed Parse.
        QVERIFY(document.SetValue("after", "2"));
        QCOMPARE(document.ToText(), Text("{\"after\":\"2\"}"));
        // The same document then parses a plain text.
        QVERIFY(document.Parse("{\"a\":[1,2]}"));
        QCOMPARE(document.Count("a"), 2);
    }

    // Hostile definitions read the way the outline is read: every row ends, with nothing read, and the document
    // parses an ordinary text afterwards.
    void hostileDefinitions_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("parses");
        // Each definition brings its name, its text and whether Parse should succeed on it;
        // whatever that answer, ReadOutline must give empty text.
        for (const HostileDefinition &hostile : HostileDefinitions())
            QTest::newRow(hostile.name) << hostile.text << hostile.parses;
    }
    void hostileDefinitions()
    {
        QFETCH(Text, text);
        QFETCH(bool, parses);
        JsonDocument document;
        QCOMPARE(document.Parse(text), parses);
        QCOMPARE(ReadOutline(document), Text());
        // This shape, nodes holding children holding text, reads as "v".
        QVERIFY(document.Parse("{\"nodes\":[{\"children\":[{\"text\":\"v\"}]}]}"));
        QCOMPARE(ReadOutline(document), Text("v"));
    }

    // A text of nothing but literals runs no code, so its engine goes without the bounds; anything that could run
    // code gets them before it runs.
    void onlyDataGoesWithoutBounds_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<bool>("bounded");
        // Single quotes, and text inside strings that looks like code or comments, still count as
        // literals.
        QTest::newRow("literals") << Text("{\"a\":[1,-2.5e3,true,false,null,\"f(x) /* `y` */\", 'z']}") << false;
        QTest::newRow("bare string, evaluated as code") << Text("\"'x'.repeat(9)\"") << true;
        QTest::newRow("call") << Text("{\"a\":Array(3)}") << true;
        // A name such as Infinity is a lookup, not a literal.
        QTest::newRow("name") << Text("[Infinity]") << true;
        // A getter holds a function body, so it could run code.
        QTest::newRow("getter") << Text("{get a() { return 1; }}") << true;
        QTest::newRow("comment") << Text("{\"a\":1}/**/") << true;
    }
    void onlyDataGoesWithoutBounds()
    {
        QFETCH(Text, text);
        QFETCH(bool, bounded);
        JsonDocument document;
        // Parse's result is ignored: only whether the bounds were installed matters here.
        document.Parse(text);
        const QString bounds = u"typeof Function.prototype.connect"_qs; // the bounds remove it
        // Still finding connect means the bounds were never installed.
        QCOMPARE(document.GetEngine()->EvalText(bounds) == u"undefined"_qs, bounded);
        // SetExpression evaluates its value as code, so every row ends bounded.
        document.SetExpression("b", "2");
        QCOMPARE(document.GetEngine()->EvalText(bounds), u"undefined"_qs);
    }

    // A value's text comes from the value's own code; when that code fails, so does the read.
    void conversionsFailLikeEvaluations_data()
    {
        QTest::addColumn<QString>("code");
        // Each conversion to text fails: by throwing, by having neither toString nor valueOf, by
        // looping, or by a Proxy that throws on every property read.
        QTest::newRow("throwing toString") << u"({toString: function () { throw new Error('boom'); }})"_qs;
        QTest::newRow("no conversion at all") << u"Object.create(null)"_qs;
        QTest::newRow("looping toString") << u"({toString: function () { for (;;) {} }})"_qs;
        QTest::newRow("throwing Proxy") << u"new Proxy({}, {get: function () { throw 1; }})"_qs;
    }
    void conversionsFailLikeEvaluations()
    {
        QFETCH(QString, code);
        ScriptEngine engine;
        // Both reads fail as an evaluation would, with empty text and 0.
        QCOMPARE(engine.EvalText(code), QString());
        QCOMPARE(engine.EvalNumber(code), 0.0);
        // The engine still answers afterwards, including after the looping row.
        QCOMPARE(engine.EvalText(u"({toString: function () { return 'ok'; }})"_qs), u"ok"_qs);
    }

    // Requests share a budget: a document whose reads each stay under the bound still ends in time, and a
    // caller's deadline holds through Parse.
    void budgetAndDeadline()
    {
        ScriptEngine engine;
        // The 400 ms total covers all requests: two 150 ms reads use 300 ms, and the third would
        // reach 450 ms, so it is cut short.
        engine.limits.totalMilliseconds = 400;
        const QString slow = u"(function () { var t = Date.now(); while (Date.now() - t < 150) {} return 'x'; })()"_qs;
        QCOMPARE(engine.EvalText(slow), u"x"_qs);
        QCOMPARE(engine.EvalText(slow), u"x"_qs);
        QCOMPARE(engine.EvalText(slow), QString()); // cut short at the total
        QCOMPARE(engine.RunawayCount(), 1);
        QCOMPARE(engine.EvalText(u"'quick'"_qs), u"quick"_qs); // in the rebuilt engine, with nothing of the old

        JsonDocument document;
        // A deadline of now has already passed, so even this literal text fails to parse.
        document.SetDeadline(ScriptWatchdog::Clock::now());
        QVERIFY(!document.Parse("{\"a\":\"1\"}"));
        QCOMPARE(document.GetText("a"), Text());
        // The latest possible time point lifts the deadline.
        document.SetDeadline(ScriptWatchdog::Clock::time_point::max());
        QVERIFY(document.Parse("{\"a\":\"1\"}"));
        QCOMPARE(document.GetText("a"), Text("1"));
    }

    // A run-away request fails even when it is not Parse; the shared engine is rebuilt for every handle.
    void runawayInAnEditingOperation()
    {
        JsonDocument document;
        QVERIFY(document.Parse("{\"k\":\"v\"}"));
        // The copy uses the same engine as document.
        JsonDocument copy = document;
        QVERIFY(!document.SetExpression("x", "(function () { for (;;) {} })()"));
        QCOMPARE(document.GetEngine()->RunawayCount(), 1);
        // After the run-away, the rebuilt engine holds none of the parsed data, so the copy reads
        // empty text and type 0.
        QCOMPARE(copy.GetText("k"), Text());
        QCOMPARE(copy.TypeOf(), 0);
        // get__count is a function again in the rebuilt engine, so the engine was set up afresh
        // rather than left empty.
        QCOMPARE(copy.GetEngine()->EvalText(u"typeof get__count"_qs), u"function"_qs);
    }

    // Scripts that fail in ordinary ways are not run-aways; the bounded built-ins work at ordinary sizes.
    void ordinaryScripts()
    {
        ScriptEngine engine;
        QVERIFY(!engine.RunCode(u"throw 5"_qs));
        QVERIFY(!engine.EvalTruth(u"(function () { throw 'x'; })()"_qs));
        QCOMPARE(engine.EvalText(u"1 +"_qs), QString());
        QCOMPARE(engine.EvalNumber(u"undefinedName"_qs), 0.0);
        // A throw, a syntax error and an undefined name each fail without counting as a run-away.
        QCOMPARE(engine.RunawayCount(), 0);
        QCOMPARE(engine.EvalNumber(u"'12.5'"_qs), 12.5);
        // null reads as empty text.
        QCOMPARE(engine.EvalText(u"null"_qs), QString());
        // padStart(2) on an empty string gives two spaces, hence "xxx  abc".
        QCOMPARE(engine.EvalText(u"'x'.repeat(3) + ''.padStart(2) + 'ab'.concat('c')"_qs), u"xxx  abc"_qs);
        // The default sort gives 1, 2, 3 and concat adds the 9 from fill.
        QCOMPARE(engine.EvalText(u"[3, 1, 2].sort().concat([0].fill(9)).map(String).join('')"_qs), u"1239"_qs);
        QCOMPARE(engine.EvalText(u"'a-b'.split('-').join('+') + 'x1'.replace(/\\d/g, '$&$&') + 'x'.match(/x/)[0]"_qs),
                 u"a+bx11x"_qs);
        QCOMPARE(engine.EvalText(u"Array.from('ab').concat(Array.from({length: 2}, function (x, i) { return i; }))"
                                 ".join('')"_qs),
                 u"ab01"_qs);
        QCOMPARE(engine.EvalText(u"Array.from(new Set([7])).join('')"_qs), u"7"_qs);
        QCOMPARE(engine.EvalNumber(u"new Float64Array([1, 2]).length + new ArrayBuffer(8).byteLength"_qs), 10.0);
        QVERIFY(engine.EvalTruth(u"new Uint8Array(4) instanceof Uint8Array"_qs));
        // Asking for 2^30 elements through the constructor reached from an instance fails.
        QVERIFY(!engine.RunCode(u"new new Uint8Array(1).constructor(1 << 30)"_qs));
        // Typed array constructors throw when called without new.
        QVERIFY(!engine.RunCode(u"Uint8Array(4)"_qs));
    }

    // The bounded built-ins, the wrapped constructors and eval behave as before at ordinary sizes.
    void boundedBuiltInsAtOrdinarySizes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("normalize") << u"'e\u0301'.normalize('NFC') === '\u00e9'"_qs << u"true"_qs;
        QTest::newRow("array concat") << u"[1].concat([2, 3], 4).join('')"_qs << u"1234"_qs;
        // Object.assign copies the string source's index 0 as key "0", which JSON.stringify lists
        // first as an integer key.
        QTest::newRow("Object.assign") << u"JSON.stringify(Object.assign({a: 1}, {b: 2}, 'c'))"_qs
                                       << u"{\"0\":\"c\",\"a\":1,\"b\":2}"_qs;
        QTest::newRow("Object.create with members") << u"Object.create({}, {x: {value: 5}}).x"_qs << u"5"_qs;
        QTest::newRow("URI coders") << u"decodeURIComponent(encodeURIComponent('\u4e2d a')) + unescape(escape('b'))"_qs
                                    << u"\u4e2d ab"_qs;
        // n becomes 3, Math.max gives 3 and the spread of "ab" has 2 elements: 5.
        QTest::newRow("spread and for-of")
            << u"(function () { var n = 0; for (var x of new Set([1, 2])) n += x; return Math.max(...[n, 1]) + [...'ab'].length; })()"_qs
            << u"5"_qs;
        QTest::newRow("Proxy") << u"new Proxy(new Proxy({a: 1}, {}), {}).a + Proxy.revocable({b: 2}, {}).proxy.b"_qs
                               << u"3"_qs;
        // "b" + true + true + 2 concatenates to "btruetrue2".
        QTest::newRow("RegExp")
            << u"new RegExp('(a)(b)').exec('ab')[2] + RegExp('x', 'g').global + (/c/ instanceof RegExp) + 'abc'.search('c')"_qs
            << u"btruetrue2"_qs;
        // 3 from eval, 6 from Function and 1 from the constructor sum to 10.
        QTest::newRow("eval and Function")
            << u"eval('1 + 2') + Function('a', 'return a * 2')(3) + (function () {}).constructor('return 1')()"_qs
            << u"10"_qs;
        QTest::newRow("JSON.parse") << u"JSON.parse('[1,{\"a\":2}]')[1].a"_qs << u"2"_qs;
        // k is 7 through the chain from p to o to its prototype, plus 2 keys: 9.
        QTest::newRow("prototypes")
            << u"(function () { var o = Object.setPrototypeOf({}, {k: 7}), p = {}; p.__proto__ = o; return p.k + Object.keys({a: 1, b: 2}).length; })()"_qs
            << u"9"_qs;
    }
    void boundedBuiltInsAtOrdinarySizes()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        ScriptEngine engine;
        QCOMPARE(engine.EvalText(code), expected);
    }
};

QTEST_GUILESS_MAIN(TestScriptSandbox)
#include "test_scriptsandbox.moc"
