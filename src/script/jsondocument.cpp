#include "script/jsondocument.h"

#include "net/codepage.h"
#include "script/supportscript.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Turns each U+2400 that stands for a stored backslash back into one backslash.
const QString Unprotect = QStringLiteral(".replace(str_reg, '\\\\')");

QString Q(const Text &text)
{
    return DecodeCodePage936(text);
}

QString Index(int index)
{
    return QString::number(index);
}

QString NumberScript(double number)
{
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (number == std::trunc(number) && std::fabs(number) < 1e21)
        return QString::number(number, 'f', 0);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// A value for Push and SetElement: raw script, or wrapped in apostrophes with nothing escaped.
QString ElementValue(const Text &value, bool raw)
{
    return raw ? Q(value) : QLatin1Char('\'') + Q(value) + QLatin1Char('\'');
}

enum class TextKind { TooLarge, Code, Data };

// Compiling a text is one step that the watchdog cannot interrupt, and some texts are costly or fatal there: a
// literal or a call with about half a million items overflows the engine's value stack, the members of one object
// literal cost time with the square of their number, and groups nested tens of thousands deep in a regular
// expression literal overflow the parser. The bounds lie far above any real document. Brackets and commas inside
// string literals are skipped; a text with what could hide a string from this scan (a regular expression or a
// comment, a template, an HTML-like comment) is not JSON, and every bracket and comma in it counts, under
// tighter bounds. A text of nothing but literals (an object or array of strings, numbers, true, false and null)
// is data: evaluating it runs no code.
TextKind ScanScriptText(const QString &code)
{
    constexpr qsizetype MaxItems = 400000; // commas in the whole text
    constexpr qsizetype MaxItemsUnsure = 10000;
    constexpr double MaxMemberWork = 2e8; // the members of each brace pair, squared and added up
    constexpr qsizetype MaxParentheses = 1000;
    enum class Scan { Fits, TooLarge, Unsure };
    bool data = true;
    const auto scan = [&code, &data](bool skipStrings) {
        const qsizetype maxItems = skipStrings ? MaxItems : MaxItemsUnsure;
        std::vector<std::pair<bool, qsizetype>> open; // a brace or not, and the commas directly inside
        qsizetype items = 0, parentheses = 0;
        double memberWork = 0;
        const auto close = [&open, &memberWork] {
            if (open.empty())
                return;
            if (open.back().first)
                memberWork += double(open.back().second) * double(open.back().second);
            open.pop_back();
        };
        const auto word = [&code](qsizetype at) {
            for (const QLatin1String literal : {QLatin1String("true"), QLatin1String("false"), QLatin1String("null")})
                if (QStringView(code).mid(at, literal.size()) == literal &&
                    (at + literal.size() >= code.size() || !code.at(at + literal.size()).isLetterOrNumber()))
                    return literal.size();
            return qsizetype(0);
        };
        char16_t quote = 0;
        bool first = true;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const char16_t c = code.at(i).unicode();
            if (quote != 0) {
                if (c == u'\\')
                    ++i;
                else if (c == quote)
                    quote = 0;
                continue;
            }
            // A bare string at the top is code: eval runs it.
            if (first && c != u' ' && c != u'\t') {
                first = false;
                data = data && c != u'"' && c != u'\'';
            }
            switch (c) {
            case u'"':
            case u'\'':
                if (skipStrings)
                    quote = c;
                break;
            case u'/':
            case u'`':
                if (skipStrings)
                    return Scan::Unsure;
                break;
            case u'<':
            case u'-':
                if (skipStrings && (code.mid(i, 4) == QLatin1String("<!--") || code.mid(i, 3) == QLatin1String("-->")))
                    return Scan::Unsure;
                data = data && c == u'-';
                break;
            case u'(':
                data = false;
                if (++parentheses > MaxParentheses)
                    return Scan::TooLarge;
                open.emplace_back(false, 0);
                break;
            case u'[':
            case u'{':
                open.emplace_back(c == u'{', 0);
                break;
            case u')':
                parentheses = std::max<qsizetype>(0, parentheses - 1);
                close();
                break;
            case u']':
            case u'}':
                close();
                break;
            case u',':
                if (++items > maxItems)
                    return Scan::TooLarge;
                if (!open.empty())
                    ++open.back().second;
                break;
            case u':':
            case u' ':
            case u'\t':
            case u'+':
            case u'.':
                break;
            default:
                if (c >= u'0' && c <= u'9')
                    break;
                if ((c == u'e' || c == u'E') && i > 0 && (code.at(i - 1).isDigit() || code.at(i - 1) == u'.'))
                    break;
                if (const qsizetype length = word(i)) {
                    i += length - 1;
                    break;
                }
                data = false;
                break;
            }
            if (memberWork > MaxMemberWork)
                return Scan::TooLarge;
        }
        while (!open.empty())
            close();
        return memberWork > MaxMemberWork ? Scan::TooLarge : Scan::Fits;
    };
    Scan result = scan(true);
    if (result == Scan::Unsure) {
        data = false;
        result = scan(false);
    }
    if (result == Scan::TooLarge)
        return TextKind::TooLarge;
    return data ? TextKind::Data : TextKind::Code;
}

// Line breaks become escape sequences everywhere, so one between two tokens is a syntax error.
void EscapeLineBreaks(QString &text)
{
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void SkipSpace(QStringView text, qsizetype &at)
{
    while (at < text.size() && (text.at(at) == u' ' || text.at(at) == u'\t'))
        ++at;
}

// A JSON string at text[at] (the opening quote), decoded; nothing for anything the plain reader leaves to the
// engine.
std::optional<QString> ReadPlainString(QStringView text, qsizetype &at)
{
    QString out;
    for (++at; at < text.size(); ++at) {
        char16_t c = text.at(at).unicode();
        if (c == u'"') {
            ++at;
            // Unpaired surrogates, raw or escaped, stay with the engine.
            for (qsizetype i = 0; i < out.size(); ++i) {
                if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
                    ++i;
                else if (out.at(i).isSurrogate())
                    return std::nullopt;
            }
            return out;
        }
        if (c < 0x20 || c == 0x2028 || c == 0x2029)
            return std::nullopt;
        if (c == u'\\') {
            if (++at >= text.size())
                return std::nullopt;
            switch (text.at(at).unicode()) {
            case u'"': c = u'"'; break;
            case u'\\': c = u'\\'; break;
            case u'/': c = u'/'; break;
            case u'b': c = u'\b'; break;
            case u'f': c = u'\f'; break;
            case u'n': c = u'\n'; break;
            case u'r': c = u'\r'; break;
            case u't': c = u'\t'; break;
            case u'u': {
                // Exactly four hexadecimal digits (toUInt alone would also take a sign or spaces).
                const QStringView digits = text.mid(at + 1, 4);
                bool ok = digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](QChar d) {
                              return d.unicode() < 128 && std::isxdigit(d.unicode());
                          });
                const uint code = ok ? digits.toUInt(&ok, 16) : 0;
                if (!ok)
                    return std::nullopt;
                c = static_cast<char16_t>(code);
                at += 4;
                break;
            }
            default:
                return std::nullopt;
            }
        }
        out += QChar(c);
    }
    return std::nullopt;
}

// A JSON number at text[at], skipped; false when it is not one.
bool SkipPlainNumber(QStringView text, qsizetype &at)
{
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9')
            ++at;
        return at - from;
    };
    if (at < text.size() && text.at(at) == u'-')
        ++at;
    const qsizetype start = at;
    const qsizetype whole = digits();
    // A leading zero is an octal literal to the engine.
    if (whole == 0 || (whole > 1 && text.at(start) == u'0'))
        return false;
    if (at < text.size() && text.at(at) == u'.') {
        ++at;
        if (digits() == 0)
            return false;
    }
    if (at < text.size() && (text.at(at) == u'e' || text.at(at) == u'E')) {
        ++at;
        if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
            ++at;
        if (digits() == 0)
            return false;
    }
    return true;
}

} // namespace

bool PlainJsonData::Read(const Text &text)
{
    nodes.clear();
    QString code = Q(text);
    EscapeLineBreaks(code);
    // Only what Parse would evaluate as a literal: a text that is too large or code ends elsewhere.
    if (ScanScriptText(code) != TextKind::Data)
        return false;
    qsizetype at = 0;
    SkipSpace(code, at);
    if (at >= code.size() || (code.at(at) != u'{' && code.at(at) != u'['))
        return false;
    const bool read = ReadValue(code, at, 0) == 0;
    SkipSpace(code, at);
    if (!read || at != code.size())
        nodes.clear();
    return !nodes.empty();
}

int PlainJsonData::ReadValue(QStringView text, qsizetype &at, int depth)
{
    constexpr int maxDepth = 64;
    SkipSpace(text, at);
    if (at >= text.size() || depth > maxDepth)
        return -1;
    const int index = static_cast<int>(nodes.size());
    nodes.emplace_back();
    const char16_t c = text.at(at).unicode();
    if (c == u'"') {
        std::optional<QString> string = ReadPlainString(text, at);
        if (!string)
            return -1;
        nodes[index].kind = Node::Kind::String;
        nodes[index].string = std::move(*string);
        return index;
    }
    if (c == u'{' || c == u'[') {
        const bool object = c == u'{';
        nodes[index].kind = object ? Node::Kind::Object : Node::Kind::Array;
        const char16_t close = object ? u'}' : u']';
        ++at;
        SkipSpace(text, at);
        if (at < text.size() && text.at(at) == close) {
            ++at;
            return index;
        }
        QSet<QString> names;
        for (;;) {
            QString name;
            if (object) {
                SkipSpace(text, at);
                if (at >= text.size() || text.at(at) != u'"')
                    return -1;
                std::optional<QString> read = ReadPlainString(text, at);
                if (!read || *read == QLatin1String("__proto__") || names.contains(*read))
                    return -1;
                names.insert(*read);
                name = std::move(*read);
                SkipSpace(text, at);
                if (at >= text.size() || text.at(at) != u':')
                    return -1;
                ++at;
            }
            const int value = ReadValue(text, at, depth + 1);
            if (value < 0)
                return -1;
            if (object)
                nodes[index].members.emplace_back(std::move(name), value);
            else
                nodes[index].elements.push_back(value);
            SkipSpace(text, at);
            if (at < text.size() && text.at(at) == u',') {
                ++at;
                continue;
            }
            if (at < text.size() && text.at(at) == close) {
                ++at;
                return index;
            }
            return -1;
        }
    }
    for (const QLatin1String literal : {QLatin1String("true"), QLatin1String("false"), QLatin1String("null")}) {
        if (text.mid(at).startsWith(literal)) {
            at += literal.size();
            return index;
        }
    }
    return SkipPlainNumber(text, at) ? index : -1;
}

const PlainJsonData::Node *PlainJsonData::At(const Text &path) const
{
    if (nodes.empty())
        return nullptr;
    const Node *node = &nodes.front();
    const QString p = Q(path);
    qsizetype at = 0;
    for (bool first = true; at < p.size(); first = false) {
        if (p.at(at) == u'[') {
            const qsizetype end = p.indexOf(u']', at);
            bool ok = false;
            const int index = end < 0 ? -1 : p.mid(at + 1, end - at - 1).toInt(&ok);
            // Plain decimal digits only, as the engine would read an index.
            if (!ok || node->kind != Node::Kind::Array || index < 0 || index >= int(node->elements.size()) ||
                QString::number(index) != p.mid(at + 1, end - at - 1))
                return nullptr;
            node = &nodes[node->elements[index]];
            at = end + 1;
            continue;
        }
        if (!first) {
            if (p.at(at) != u'.')
                return nullptr;
            ++at;
        }
        qsizetype end = at;
        while (end < p.size() && (p.at(end).isLetterOrNumber() || p.at(end) == u'_') && p.at(end).unicode() < 128)
            ++end;
        const QString name = p.mid(at, end - at);
        // A name is an identifier; the root's own name would be read as the root itself.
        if (name.isEmpty() || name.at(0).isDigit() || (first && Text(name.toLatin1()) == "da") ||
            node->kind != Node::Kind::Object)
            return nullptr;
        const auto member = std::find_if(node->members.begin(), node->members.end(),
                                         [&name](const auto &item) { return item.first == name; });
        if (member == node->members.end())
            return nullptr;
        node = &nodes[member->second];
        at = end;
    }
    return node;
}

std::optional<Text> PlainJsonData::GetText(const Text &path) const
{
    const Node *node = At(path);
    if (node == nullptr || node->kind != Node::Kind::String)
        return std::nullopt;
    // As the engine's read: each U+2400 stands for a stored backslash.
    return EncodeCodePage936(QString(node->string).replace(QChar(0x2400), QLatin1Char('\\')));
}

std::optional<int> PlainJsonData::Count(const Text &path) const
{
    const Node *node = At(path);
    if (node == nullptr || node->kind != Node::Kind::Array)
        return std::nullopt;
    return static_cast<int>(node->elements.size());
}

JsonDocument::JsonDocument() : rootName("da")
{
    StartEngine();
}

QString JsonDocument::Root() const
{
    return Q(rootName);
}

void JsonDocument::StartEngine()
{
    // No component-model set-up: the engine is a library linked in, not a system component. The engine starts
    // at this document's first request, so a document made and then parsed starts one engine, not two.
    auto fresh = std::make_shared<ScriptEngine>();
    // Paths and the texts that the operations build are the program's own code; what a caller gives as code
    // (Parse of anything but data, expressions, raw values) clears this before it reaches the engine.
    fresh->dataOnly = true;
    if (engine)
        fresh->limits = engine->limits; // the document's bounds and deadline go on with its next engine
    const QString root = Root();
    fresh->SetStartup([root](ScriptEngine &started) {
        // The root's declaration rides with the support script: one compile instead of two.
        LoadSupport(started, QStringLiteral("var ") + root +
                                 QStringLiteral(" = {}, str_Code = String.fromCharCode(9216), str_reg = new "
                                                "RegExp(str_Code, 'g');\n"));
    });
    // After a run-away script the document is as after a failed Parse: support loaded, root null.
    fresh->SetRecovery([root](ScriptEngine &rebuilt) {
        rebuilt.RunTrustedCode(QStringLiteral("var ") + root + QStringLiteral(" = null"));
    });
    engine = std::move(fresh);
}

void JsonDocument::CodeFollows()
{
    if (engine)
        engine->dataOnly = false;
}

bool JsonDocument::RunCode(const QString &code)
{
    return engine && engine->RunCode(code);
}

bool JsonDocument::EvalTruth(const QString &code)
{
    return engine && engine->EvalTruth(code);
}

QString JsonDocument::EvalString(const QString &code)
{
    return engine ? engine->EvalText(code) : QString();
}

Text JsonDocument::EvalText(const QString &code)
{
    return EncodeCodePage936(EvalString(code));
}

double JsonDocument::EvalNumber(const QString &code)
{
    return engine ? engine->EvalNumber(code) : 0;
}

bool JsonDocument::Parse(const Text &text)
{
    return ParseScriptText(Q(text));
}

bool JsonDocument::ParseScriptText(QString text)
{
    if (engine)
        StartEngine();
    if (!engine)
        return false;
    EvalTruth(QStringLiteral("var ") + Root() + QStringLiteral(" = null"));
    EscapeLineBreaks(text);
    // A text beyond the bounds reads as one that is no valid expression: the root stays null. Plain data needs
    // no sandbox bounds; anything else is hardened against before it runs.
    const TextKind kind = ScanScriptText(text);
    if (kind == TextKind::TooLarge)
        return false;
    if (kind == TextKind::Code)
        CodeFollows();
    RunCode(QStringLiteral("var ") + Root() + QStringLiteral(" = eval(") + text + QStringLiteral(")"));
    return EvalTruth(Root() + QStringLiteral(" != null"));
}

void JsonDocument::SetDeadline(ScriptWatchdog::Clock::time_point deadline)
{
    if (engine)
        engine->limits.deadline = deadline;
}

bool JsonDocument::Clear()
{
    return EvalTruth(Root() + QStringLiteral(" = {}"));
}

Text JsonDocument::ToText()
{
    return EvalText(QStringLiteral("JSON.stringify(") + Root() + QStringLiteral(")") + Unprotect);
}

bool JsonDocument::ResolvePath(Text &path)
{
    if (path.startsWith(rootName) && EvalTruth(Q(path) + QStringLiteral(" != null")))
        return true;
    if (path.isEmpty())
        path = rootName;
    else if (path.startsWith('['))
        path = rootName + path;
    else
        path = rootName + '.' + path;
    return EvalTruth(Q(path) + QStringLiteral(" != null"));
}

QString JsonDocument::Resolved(Text path)
{
    ResolvePath(path);
    return Q(path);
}

bool JsonDocument::SetValue(Text path, const Text &value, bool isJson)
{
    const bool exists = ResolvePath(path);
    const QString p = Q(path);
    if (isJson) {
        CodeFollows();
        const QString v = value.isEmpty() ? QStringLiteral("{}") : Q(value);
        if (exists)
            return EvalTruth(p + QStringLiteral(" = get__extend(") + p + QStringLiteral(", ") + v +
                             QStringLiteral(")"));
        return EvalTruth(p + QStringLiteral(" = eval(") + v + QStringLiteral(")"));
    }
    QString v = Q(value);
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    v.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    v.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // Stored with each backslash turned into U+2400; the reads turn it back.
    return EvalTruth(p + QStringLiteral(" = '") + v + QStringLiteral("'.replace(/\\\\/g, str_Code)"));
}

bool JsonDocument::SetExpression(Text path, const Text &expression)
{
    CodeFollows();
    return EvalTruth(Resolved(path) + QStringLiteral(" = eval(") + Q(expression) + QStringLiteral(")"));
}

int JsonDocument::TypeOf(Text path)
{
    ResolvePath(path);
    const QString p = Q(path);
    if (EvalTruth(p + QStringLiteral(" == null")))
        return 0;
    const QString type = EvalString(QStringLiteral("Object.prototype.toString.call(") + p + QStringLiteral(")"));
    if (type == QLatin1String("[object String]"))
        return 6;
    if (type == QLatin1String("[object Array]"))
        return 5;
    if (type == QLatin1String("[object Object]"))
        return 4;
    if (type == QLatin1String("[object Number]"))
        return 2;
    if (type == QLatin1String("[object Boolean]"))
        return 1;
    return -1;
}

Text JsonDocument::GetText(Text path, bool asJson)
{
    const QString p = Resolved(path);
    if (asJson)
        return EvalText(QStringLiteral("JSON.stringify(") + p + QStringLiteral(")") + Unprotect);
    return EvalText(p + Unprotect);
}

int JsonDocument::MemberNames(QList<Text> *names, Text path)
{
    const QList<Text> pieces =
        SplitText(EvalText(QStringLiteral("get__name_All(") + Resolved(path) + QStringLiteral(")")), "\r\n");
    if (names != nullptr)
        *names = pieces;
    return static_cast<int>(pieces.size());
}

int JsonDocument::Count(Text path)
{
    const double count = EvalNumber(QStringLiteral("get__count(") + Resolved(path) + QStringLiteral(")"));
    return std::isfinite(count) && std::fabs(count) < 2147483648.0 ? static_cast<int>(count) : 0;
}

JsonDocument JsonDocument::DocumentFromScript(const QString &stringifyScript)
{
    JsonDocument document;
    // Handed over as engine text, not through code page 936, so nothing is lost on the way.
    document.ParseScriptText(EvalString(stringifyScript));
    return document;
}

// The copy is handed over with stored backslashes still protected: turned back first, they would stand
// unescaped in the JSON text and Parse would read "C:\dir" as "C:dir".
JsonDocument JsonDocument::GetObject(Text path)
{
    return DocumentFromScript(QStringLiteral("JSON.stringify(") + Resolved(path) + QStringLiteral(")"));
}

bool JsonDocument::Push(const Text &value, Text path, bool raw)
{
    CodeFollows(); // the value goes in unescaped, raw or not
    const QString p = Resolved(path);
    return EvalTruth(QStringLiteral("if (Object.prototype.toString.call(") + p +
                     QStringLiteral(") != '[object Array]') { ") + p + QStringLiteral(" = new Array() } ") + p +
                     QStringLiteral(".push(") + ElementValue(value, raw) + QStringLiteral(")"));
}

JsonDocument JsonDocument::GetElementObject(int index, Text path)
{
    return DocumentFromScript(QStringLiteral("JSON.stringify(") + Resolved(path) + QLatin1Char('[') + Index(index) +
                              QStringLiteral("])"));
}

Text JsonDocument::GetElementText(int index, Text path, bool asJson)
{
    const QString element = Resolved(path) + QLatin1Char('[') + Index(index) + QLatin1Char(']');
    if (asJson)
        return EvalText(QStringLiteral("JSON.stringify(") + element + QStringLiteral(")") + Unprotect);
    return EvalText(element + Unprotect);
}

bool JsonDocument::SetElement(int index, Text path, const Text &value, bool raw)
{
    CodeFollows();
    return EvalTruth(Resolved(path) + QLatin1Char('[') + Index(index) + QStringLiteral("] = ") +
                     ElementValue(value, raw));
}

bool JsonDocument::RemoveElement(int index, Text path)
{
    return EvalTruth(Resolved(path) + QStringLiteral(".splice(") + Index(index) + QStringLiteral(", 1)"));
}

bool JsonDocument::Delete(Text path)
{
    return EvalTruth(QStringLiteral("delete ") + Resolved(path));
}

bool JsonDocument::SetNumber(Text path, double number)
{
    return EvalTruth(Resolved(path) + QStringLiteral(" = ") + NumberScript(number));
}

double JsonDocument::GetNumber(Text path)
{
    return EvalNumber(Resolved(path));
}

Text JsonDocument::GetJson(Text path)
{
    return EvalText(QStringLiteral("JSON.stringify(") + Resolved(path) + QStringLiteral(")") + Unprotect);
}
