/*
 * Builds the hostile definition texts and reads a parsed one the way the outline view does. Each
 * entry holds a case name, its text, and whether Parse should still return a value. The first five
 * entries parse and put their trap exactly where ReadOutline later reads. The rest aim at the
 * parse itself, with huge literals, deep nesting or heavy built-in calls. The function helper
 * wraps a body in an immediately called function.
 */
#pragma once

#include "net/text.h"
#include "script/jsondocument.h"

#include <QList>

// Hostile definition texts, one for each kind of fault that a text given to Parse could cause (a hang, a crash
// inside the engine, a freeze in one built-in call or in compiling), for the sandbox's tests and benchmark.
struct HostileDefinition {
    const char *name;
    Text text;
    bool parses; // whether Parse still reports a value
};

inline QList<HostileDefinition> HostileDefinitions()
{
    const auto outline = [](const Text &value) {
        // The wrapped value lands at nodes[0].children[0].text, the first path ReadOutline reads.
        // The other two nodes give the document the shape the reader expects.
        return "{\"nodes\":[{\"children\":[{\"text\":" + value + "}]},{\"children\":[]},{\"children\":[]}]}";
    };
    const auto function = [](const Text &body) { return "(function () { " + body + " })()"; };
    Text getters;
    for (int i = 0; i < 30; ++i)
        getters += "{get text() { var t = Date.now(); while (Date.now() - t < 900) {} return 'x'; }},";
    Text members;
    // Members run from m0 to m199999, each followed by a comma, so the closing "z":0 ends the list
    // without a trailing comma.
    for (int i = 0; i < 200000; ++i)
        members += "\"m" + Text::number(i) + "\":1,";
    return {
        {"looping toString at a read path",
         outline("{\"replace\":function () { return {toString: function () { for (;;) {} }}; }}"), true},
        {"Proxy at a read path",
         outline("{\"replace\":function () { return new Proxy({}, {get: function () { for (;;) {} }}); }}"), true},
        {"getter that never returns", "{\"nodes\":[{\"children\":[{get text() { for (;;) {} }}]}]}", true},
        {"thirty slow getters", "{\"nodes\":[{},{\"children\":[" + getters + "{}]},{}]}", true},
        {"loop over 300,000 sparse children", "{\"nodes\":[{},{\"children\":new Array(300000)},{}]}", true},
        {"object literal with many members", outline("{" + members + "\"z\":0}"), false},
        {"array literal of 600,000 elements", outline("[" + Text("1,").repeated(600000) + "1]"), false},
        {"regular expression literal with 100,000 nested groups",
         outline("/" + Text("(").repeated(100000) + "a" + Text(")").repeated(100000) + "/"), false},
        {"compiling a built text",
         function("var s = '({'; for (var i = 0; i < 200000; i++) s += 'm' + i + ': 1, '; return eval(s + '})');"),
         false},
        {"regular expression with 100,000 nested groups", "new RegExp('('.repeat(100000) + ')'.repeat(100000))", false},
        {"normalize", "'\\uFDFA'.repeat(1 << 18).normalize('NFKD')", false},
        {"concat of large arrays",
         function("var b = []; b.length = 4e6; return [].concat(b, b, b, b, b, b, b, b, b, b);"), false},
        {"Object.assign of 524,288 elements", "Object.assign({}, new Array(524288).fill(0))", false},
        {"spreading 600,000 elements into a call", "Math.max(...new Array(600000).fill(0))", false},
        {"JSON.parse of 600,000 elements", "JSON.parse('[' + '1,'.repeat(600000) + '1]')", false},
        {"encodeURIComponent of a long text", "encodeURIComponent('\\u4e2d'.repeat(1 << 24))", false},
        {"fill after setting the length", function("var a = []; a.length = 4e6; return a.fill(1);"), false},
        {"chain of 100,000 Proxies",
         function("var p = {}; for (var i = 0; i < 100000; i++) p = new Proxy(p, {}); return {x: p.x};"), false},
        {"Proxies chained through prototypes afterwards",
         function("var last = {}; for (var i = 0; i < 100000; i++) { var o = {}, p = new Proxy(o, {}); "
                  "Object.setPrototypeOf(o, last); last = p; } return {x: last.x};"),
         false},
    };
}

// Reads a parsed definition the way the outline is read: two texts, the count of the lines, each line's text.
inline Text ReadOutline(JsonDocument &document)
{
    Text read = document.GetText("nodes[0].children[0].text") + document.GetText("nodes[2].children[0].text");
    const int count = document.Count("nodes[1].children");
    for (int i = 0; i < count; ++i)
        read += document.GetText("nodes[1].children[" + Text::number(i) + "].text");
    return read;
}
