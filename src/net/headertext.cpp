#include "net/headertext.h"

#include "net/markertext.h"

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

Text CapitalizeFirst(Text piece)
{
    if (!piece.isEmpty())
        piece.replace(0, 1, UpperAscii(piece.left(1)));
    return piece;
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
    QList<Text> lines;
    for (const Text &line : SplitText(block, lineBreak)) {
        const int colon = FindText(line, ":");
        if (colon == 0)
            continue;
        const Text name = line.left(colon - 1);
        Text newName;
        if (FindText(name, "-") == 0) {
            newName = CapitalizeFirst(name);
        } else {
            QList<Text> pieces = SplitText(name, "-");
            for (Text &piece : pieces)
                piece = CapitalizeFirst(piece);
            newName = JoinText(pieces, "-");
        }
        // Upper-casing keeps lengths, so the rest of the line follows the new name; a final "-" that the
        // split dropped comes back with it.
        lines.append(newName + line.mid(newName.size()));
    }
    return JoinText(lines, lineBreak);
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
    QList<Text> kept;
    for (const Text &piece : SplitText(text, separator)) {
        if (!kept.contains(piece))
            kept.append(piece);
    }
    return JoinText(kept, separator);
}

Text MergeCookies(Text &sent, Text &received)
{
    sent = CookieListForm(sent);
    received = CookieListForm(received);
    QList<Text> merged = SplitText(received, cookieSeparator);
    for (const Text &item : SplitText(sent, cookieSeparator)) {
        const Text name = CookieName(item);
        bool present = false;
        for (const Text &other : merged) {
            if (CookieName(other) == name) {
                present = true;
                break;
            }
        }
        if (!present)
            merged.append(item);
    }
    Text result;
    for (const Text &item : merged) {
        if (!item.endsWith("=deleted"))
            result += item + cookieSeparator;
    }
    result.chop(2);
    result = UniqueJoin(result, cookieSeparator);
    sent = result;
    return result;
}
