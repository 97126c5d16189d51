#include "net/headertext.h"

#include "net/markertext.h"

#include <QSet>

namespace {

const Text lineBreak("\r\n");
const Text cookieSeparator("; ");

Text JoinText(const QList<Text> &pieces, const Text &separator)
{
    Text joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += pieces.at(i);
    }
    return joined;
}

// Trimmed, with a space after a final ";" so that splitting at "; " leaves no empty item behind.
Text CookieListForm(const Text &list)
{
    Text form = TrimText(list);
    if (form.endsWith(';'))
        form += ' ';
    return form;
}

} // namespace

Text NormalizeHeaderNames(const Text &block)
{
    // The lines are those that splitting at CR LF gives; they are copied one after the other into one buffer.
    Text result;
    result.reserve(block.size());
    const int size = static_cast<int>(block.size());
    int start = 1;
    while (start <= size) {
        const int lineBreakAt = FindText(block, lineBreak, start);
        const int end = lineBreakAt == 0 ? size + 1 : lineBreakAt;
        const int colon = FindText(block, ":", start);
        if (colon != 0 && colon < end) {
            if (!result.isEmpty())
                result += lineBreak;
            const qsizetype lineAt = result.size();
            result.append(block.constData() + start - 1, end - start);
            // The name before the colon, split at "-": the first character of every piece is upper-cased.
            // Upper-casing keeps lengths, so the line is rewritten in place; a piece that starts with a two-byte
            // character or is empty stays as it is.
            char *name = result.data() + lineAt;
            bool pieceStart = true;
            for (int i = 0; i < colon - start; ++i) {
                const char c = name[i];
                if (pieceStart && c >= 'a' && c <= 'z')
                    name[i] = static_cast<char>(c - 'a' + 'A');
                pieceStart = c == '-';
                if (IsLeadByte(c))
                    ++i;
            }
        }
        if (lineBreakAt == 0)
            break;
        start = end + static_cast<int>(lineBreak.size());
    }
    return result;
}

Text GetHeaderValue(const Text &block, const Text &name)
{
    for (const Text &line : SplitText(block, lineBreak)) {
        if (line.startsWith(name))
            return TextAfterMarker(line, name + ": ");
    }
    return {};
}

Text CookieName(const Text &item)
{
    const int equals = FindText(item, "=");
    return TrimText(equals == 0 ? item : item.left(equals - 1));
}

Text UniqueJoin(const Text &text, const Text &separator)
{
    // A set of what was kept: a list search per piece made long cookie lists take seconds.
    QList<Text> kept;
    QSet<Text> seen;
    for (const Text &piece : SplitText(text, separator)) {
        if (!seen.contains(piece)) {
            seen.insert(piece);
            kept.append(piece);
        }
    }
    return JoinText(kept, separator);
}

Text MergeCookies(Text &sent, Text &received)
{
    sent = CookieListForm(sent);
    received = CookieListForm(received);
    QList<Text> merged = SplitText(received, cookieSeparator);
    // The names present so far, sent items added included, so the first sent item of a name is the only one.
    QSet<Text> names;
    names.reserve(merged.size());
    for (const Text &item : merged)
        names.insert(CookieName(item));
    for (const Text &item : SplitText(sent, cookieSeparator)) {
        const Text name = CookieName(item);
        if (!names.contains(name)) {
            names.insert(name);
            merged.append(item);
        }
    }
    Text result;
    for (const Text &item : merged) {
        if (!item.endsWith("=deleted")) {
            result += item;
            result += cookieSeparator;
        }
    }
    result.chop(2);
    result = UniqueJoin(result, cookieSeparator);
    sent = result;
    return result;
}
