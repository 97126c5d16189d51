#pragma once

#include "net/codepage.h"
#include "online/documenttexts.h"
#include "support/fakedocumentservice.h"

#include <QList>

// View answers and definitions that would crash the script engine, run code or hold the window for long, with
// what a whole read (FetchDocumentDefinition, then ParseDocumentTexts) of each must give. Shared by the test
// and the benchmark, so both drive the same texts.
struct HostileDocument {
    const char *name;
    QByteArray answer;     // the view endpoint's whole answer; null: the ordinary answer carrying the definition
    QByteArray definition; // UTF-8, as the service holds it
    DocumentTexts expected;
    bool bodyMayBeCut = false; // the read's budget may end the body early, after a whole line
};

namespace hostile {

inline QByteArray Repeated(const QByteArray &item, int count)
{
    QByteArray list = item;
    for (int i = 1; i < count; ++i)
        list += ',' + item;
    return list;
}

// An object's members "m0":0, "m1":0 ... without the braces.
inline QByteArray Members(int count)
{
    QByteArray members = "\"m0\":0";
    for (int i = 1; i < count; ++i)
        members += ",\"m" + QByteArray::number(i) + "\":0";
    return members;
}

// A definition whose body node's children are given as written; the heading and link nodes are ordinary.
inline QByteArray WithChildren(const QByteArray &children)
{
    return R"({"nodes":[{"children":[{"text":"2.10"}]},{"children":)" + children +
           R"(},{"children":[{"text":"<a href=\"https://dl.example/k.zip\">k</a>"}]}]})";
}

} // namespace hostile

inline QList<HostileDocument> HostileDocuments()
{
    using namespace hostile;
    const QByteArray none;
    const DocumentTexts empty;
    const QByteArray loop = "(function(){for(;;){}})()";
    QList<HostileDocument> rows;
    // Two ordinary documents first: what the checks must let through.
    rows.append({"ordinary, anchor with a later attribute",
                 none,
                 FakeDocumentService::Outline(
                     "2.10", {"a", "b"}, R"(<a href="https://dl.example/kelvaro-2.10.zip" target="_blank">下载</a>)"),
                 {"2.10", "a\r\nb\r\n", "https://dl.example/kelvaro-2.10.zip"}});
    rows.append({"characters whose second byte is a backslash",
                 none,
                 FakeDocumentService::Outline("運行", {"誠"}, ""),
                 {Ansi("運行"), Ansi("誠") + "\r\n", {}}});

    rows.append({"answer: an array that crashes the engine",
                 R"({"data":{"definition":"{}"},"pad":[)" + Repeated("0", 600000) + "]}", none, empty});
    rows.append({"answer: oversize", R"({"data":{"definition":"{}"},"pad":")" + QByteArray(200 * 1024, 'x') + "\"}",
                 none, empty});
    rows.append({"answer: code in place of a value", R"({"data":{"definition":)" + loop + "}}", none, empty});
    rows.append({"answer: code after the value", R"({"data":{"definition":"{}"}},)" + loop, none, empty});
    rows.append({"answer: a bare string, evaluated as code", R"("for(;;){}")", none, empty});

    rows.append({"definition: huge children list", none, WithChildren("[" + Repeated("{}", 30000) + "]"), empty});
    rows.append({"definition: sparse children list", none, WithChildren("new Array(100000)"), empty});
    rows.append({"definition: many members", none, WithChildren(R"([{"text":"a",)" + Members(10000) + "}]"), empty});
    rows.append(
        {"definition: deep nesting", none, WithChildren(QByteArray(50000, '[') + QByteArray(50000, ']')), empty});
    rows.append({"definition: not JSON", none, WithChildren(R"([{"text":)" + loop + "}]"), empty});
    // Within every bound: only the read's budget keeps this one short.
    QByteArray lines;
    for (int i = 0; i < 7000; ++i)
        lines += "x\r\n";
    rows.append({"definition: the most lines the bounds let through",
                 none,
                 WithChildren("[" + Repeated(R"({"text":"x"})", 7000) + "]"),
                 {"2.10", lines, "https://dl.example/k.zip"},
                 true});
    return rows;
}
