/*
 * Cuts text around markers using 1-based positions from FindText, so a marker never matches from
 * the second byte of a two-byte character.
 */
#include "net/markertext.h"

Text TextBeforeMarker(const Text &text, const Text &marker)
{
    const int p = FindText(text, marker);
    return p == 0 ? Text() : text.left(p - 1);
}

Text TextAfterMarker(const Text &text, const Text &marker)
{
    if (text.isEmpty())
        return {};
    const Text searched = text.left(text.size() - 1);
    int last = 0;
    for (int p = FindText(searched, marker); p != 0; p = FindText(searched, marker, p + 1))
        last = p;
    if (last == 0)
        return {};
    // For text "a=bc" and marker "=", the search covers "a=b" and last is 2, so right(4 - 1 - 2 +
    // 1) gives "bc".
    return text.right(text.size() - marker.size() - last + 1);
}

Text TextBetween(const Text &text, const Text &left, const Text &right)
{
    static const Text quoteMarker = Ansi("#引号");
    const auto withQuotes = [](Text marker) {
        const Text quote("\"");
        int from = 1;
        for (int p = FindText(marker, quoteMarker, from); p != 0; p = FindText(marker, quoteMarker, from)) {
            marker.replace(p - 1, quoteMarker.size(), quote);
            from = p + 1;
        }
        return marker;
    };
    const Text leftMarker = withQuotes(left);
    const Text rightMarker = withQuotes(right);
    const int p = FindText(text, leftMarker);
    if (p == 0)
        return {};
    // c is the first position after the left marker. For "x[ab]y" with "[" and "]", p is 2, c is
    // 3, d is 5, and mid(2, 2) gives "ab".
    const int c = p + static_cast<int>(leftMarker.size());
    const int d = FindText(text, rightMarker, c);
    if (d == 0)
        return {};
    return text.mid(c - 1, d - c);
}
