#include "online/jsonbounds.h"

#include <vector>

namespace {

// One pass over the bytes, no recursion: a stack of the open containers carries what each may still hold.
class JsonScanner {
public:
    JsonScanner(const Text &text, const JsonBounds &bounds)
        : at(text.constData()), end(text.constData() + text.size()), bounds(bounds)
    {
    }

    bool Scan()
    {
        SkipSpace();
        // A bare string at the root would be evaluated as code by the reader's engine; the roads want an
        // object anyway.
        if (at == end || (*at != '{' && *at != '['))
            return false;
        do {
            const Read read = Value();
            if (read == Read::Failed || (read == Read::Complete && !AfterValue()))
                return false;
        } while (!open.empty());
        SkipSpace();
        return at == end;
    }

private:
    enum class Read { Failed, Complete, Opened };

    struct Container {
        char closer;
        int count;
    };

    const char *at;
    const char *end;
    const JsonBounds &bounds;
    std::vector<Container> open;

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void SkipSpace()
    {
        while (at != end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }

    bool Take(char c)
    {
        SkipSpace();
        if (at == end || *at != c)
            return false;
        ++at;
        return true;
    }

    // One more element or member in the innermost container, within its bound.
    bool Count()
    {
        Container &inner = open.back();
        return ++inner.count <= (inner.closer == '}' ? bounds.members : bounds.elements);
    }

    // A member's name and its colon; the value follows.
    bool Key() { return Take('"') && String() && Take(':'); }

    // Reads one value. An array or object is only opened here (with the key of its first member): the
    // following rounds read its content.
    Read Value()
    {
        SkipSpace();
        if (at == end)
            return Read::Failed;
        const char c = *at++;
        bool read = false;
        if (c == '{' || c == '[') {
            if (static_cast<int>(open.size()) >= bounds.depth)
                return Read::Failed;
            open.push_back({c == '{' ? '}' : ']', 0});
            SkipSpace();
            if (at != end && *at == open.back().closer)
                return Read::Complete; // empty: AfterValue closes it
            return Count() && (c == '[' || Key()) ? Read::Opened : Read::Failed;
        }
        if (c == '"')
            read = String();
        else if (c == '-' || IsDigit(c))
            read = Number(c);
        else
            read = Word(c, "true") || Word(c, "false") || Word(c, "null");
        return read ? Read::Complete : Read::Failed;
    }

    // After a value: closes every container that ends here, then either takes the comma before the next
    // value (and that value's key) or finds that the root has ended.
    bool AfterValue()
    {
        while (!open.empty()) {
            SkipSpace();
            if (at == end)
                return false;
            if (*at == open.back().closer) {
                ++at;
                open.pop_back();
                continue;
            }
            if (*at != ',')
                return false;
            ++at;
            return Count() && (open.back().closer == ']' || Key());
        }
        return true;
    }

    bool Word(char first, const char *word)
    {
        if (first != word[0])
            return false;
        for (const char *w = word + 1; *w != '\0'; ++w, ++at)
            if (at == end || *at != *w)
                return false;
        return true;
    }

    bool Digits()
    {
        const char *start = at;
        while (at != end && IsDigit(*at))
            ++at;
        return at != start;
    }

    bool Number(char first)
    {
        if (first == '-') {
            if (at == end || !IsDigit(*at))
                return false;
            first = *at++;
        }
        if (first != '0')
            Digits(); // no leading zeros: "01" is not JSON
        if (at != end && *at == '.') {
            ++at;
            if (!Digits())
                return false;
        }
        if (at != end && (*at == 'e' || *at == 'E')) {
            ++at;
            if (at != end && (*at == '+' || *at == '-'))
                ++at;
            if (!Digits())
                return false;
        }
        return true;
    }

    static bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // The rest of a string after its opening quote.
    bool String()
    {
        while (at != end) {
            const auto byte = static_cast<unsigned char>(*at++);
            if (byte == '"')
                return true;
            if (byte == '\\') {
                if (at == end)
                    return false;
                const char escape = *at++;
                if (escape == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (at == end || !IsHex(*at++))
                            return false;
                } else if (escape != '"' && escape != '\\' && escape != '/' && escape != 'b' && escape != 'f' &&
                           escape != 'n' && escape != 'r' && escape != 't') {
                    return false;
                }
            } else if (byte < 0x20) {
                if (byte != '\n' && byte != '\r')
                    return false;
            } else if (byte >= 0x81 && byte <= 0xFE) {
                // The engine reads the pair as one character, so its second byte never ends the string or
                // starts an escape. 0x80 and 0xFF stand alone.
                if (at == end)
                    return false;
                const auto trail = static_cast<unsigned char>(*at++);
                if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
                    return false;
            }
        }
        return false;
    }
};

} // namespace

bool IsBoundedJson(const Text &text, const JsonBounds &bounds)
{
    if (text.size() > bounds.bytes)
        return false;
    return JsonScanner(text, bounds).Scan();
}
