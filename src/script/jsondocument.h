#pragma once

#include "net/text.h"
#include "script/scriptengine.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

// One JSON value held in a JavaScript engine, read and changed by evaluating short scripts built from the
// caller's arguments. A path is a JavaScript member expression relative to the root ("data.definition",
// "nodes[0].children[0].text"); it is inserted into the script as it is. Copies share the engine; GetObject
// and GetElementObject return independent documents.
class JsonDocument {
public:
    JsonDocument();

    Text rootName;                        // "da"
    std::shared_ptr<ScriptEngine> engine; // its requests fail when the engine could not be set up

    void StartEngine();
    // No request of this document runs past the deadline, also after later Parse calls: a caller that reads
    // several documents gives them one budget. Requests past it fail at once.
    void SetDeadline(ScriptWatchdog::Clock::time_point deadline);
    // Evaluates "var da = eval(" text ")": the text is code, not checked as JSON. Starts a fresh engine.
    bool Parse(const Text &text);
    bool Clear();
    Text ToText();
    bool SetValue(Text path = {}, const Text &value = {}, bool isJson = false);
    bool SetExpression(Text path = {}, const Text &expression = {});
    // Makes the path absolute; true when it names a value that is neither undefined nor null.
    bool ResolvePath(Text &path);
    // 0 undefined or null, 1 boolean, 2 number, 4 object, 5 array, 6 string, -1 anything else or a failure.
    int TypeOf(Text path = {});
    Text GetText(Text path = {}, bool asJson = false);
    // The names of an object's members other than functions; names that is nullptr receives nothing.
    int MemberNames(QList<Text> *names = nullptr, Text path = {});
    int Count(Text path = {});
    JsonDocument GetObject(Text path = {});
    bool Push(const Text &value = {}, Text path = {}, bool raw = false);
    JsonDocument GetElementObject(int index = 0, Text path = {});
    Text GetElementText(int index = 0, Text path = {}, bool asJson = false);
    bool SetElement(int index = 0, Text path = {}, const Text &value = {}, bool raw = false);
    bool RemoveElement(int index = 0, Text path = {});
    bool Delete(Text path = {});
    bool SetNumber(Text path = {}, double number = 0);
    double GetNumber(Text path = {});
    Text GetJson(Text path = {});
    std::shared_ptr<ScriptEngine> GetEngine() const { return engine; }

private:
    bool ParseScriptText(QString text);
    JsonDocument DocumentFromScript(const QString &stringifyScript);
    QString Root() const;
    QString Resolved(Text path);
    void CodeFollows();

    bool RunCode(const QString &code);
    bool EvalTruth(const QString &code);
    Text EvalText(const QString &code);
    QString EvalString(const QString &code);
    double EvalNumber(const QString &code);
};

// Plain data read without an engine, for readers that only take strings and counts out of a document from the
// network: starting an engine costs far more than reading a few kilobytes. Read takes only texts whose every
// read below it can answer exactly as JsonDocument would after Parse: strict JSON, an object or array at the top,
// object names unique and never "__proto__" (the engine's literal would give the last of equal names, or set the
// prototype), strings without unpaired surrogates, raw control characters or line and paragraph separators, and
// nesting far below what either parser minds. A read that cannot be answered exactly gives nothing, and the
// caller then asks an engine.
class PlainJsonData {
public:
    bool Read(const Text &text);
    // What JsonDocument::GetText(path) gives when path leads through objects (by name) and arrays (by index) to
    // a string; nothing for any other path or value, and for a path that starts with the root's own name (the
    // engine would read it from the root itself; no other global's name starts like it).
    std::optional<Text> GetText(const Text &path) const;
    // What JsonDocument::Count(path) gives when path leads to an array; nothing otherwise.
    std::optional<int> Count(const Text &path) const;

private:
    struct Node {
        enum class Kind { Object, Array, String, Other } kind = Kind::Other;
        QString string;
        std::vector<std::pair<QString, int>> members; // objects: name and node
        std::vector<int> elements;                    // arrays
    };
    int ReadValue(QStringView text, qsizetype &at, int depth);
    const Node *At(const Text &path) const;

    std::vector<Node> nodes; // the root first; empty when the last Read failed
};
