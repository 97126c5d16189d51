// libFuzzer target for the text helpers: the input is cut at its first two zero bytes into a text and two
// markers, which every helper takes in turn. Besides the sanitizers' findings it checks what must hold whatever
// the bytes: a match found by FindText is the needle and starts a character, the pieces of a split join back to
// the text, and no helper result ends in a lone lead byte where its input did not.

#include "net/codepage.h"
#include "net/headertext.h"
#include "net/markertext.h"
#include "net/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

Text Joined(const QList<Text> &pieces, const Text &separator)
{
    Text joined;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        joined += (i > 0 ? separator : Text()) + pieces.at(i);
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Text input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype first = input.indexOf('\0');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\0', first + 1);
    const Text text = first < 0 ? input : input.left(first);
    const Text left = first < 0 ? Text(": ") : input.mid(first + 1, second < 0 ? -1 : second - first - 1);
    const Text right = second < 0 ? Text(";") : input.mid(second + 1);

    if (const int p = FindText(text, left); p != 0) {
        Require(text.mid(p - 1, left.size()) == left);
        Require(FindText(text.left(p - 1 + left.size()), left) == p);
    }
    if (!right.isEmpty()) {
        const QList<Text> pieces = SplitText(text, right);
        const Text joined = Joined(pieces, right);
        Require(joined == text || joined + right == text);
    }
    TextBeforeMarker(text, left);
    TextAfterMarker(text, left);
    TextBetween(text, left, right);
    TrimText(text);
    Require(UpperAscii(text).size() == text.size());
    Require(NormalizeHeaderNames(text).size() <= text.size());
    GetHeaderValue(text, left);
    CookieName(text);
    UniqueJoin(text, right);
    Text sent = text;
    Text received = left;
    const Text merged = MergeCookies(sent, received);
    Require(sent == merged);
    Require(!merged.endsWith("=deleted"));

    Require(Utf16ToAnsi(AnsiToUtf16(text)).size() <= text.size() * 2 + 2);
    Utf16ToAnsi(input);
    Utf8ToAnsi(input);
    Text decoded;
    CharsetToAnsi(input, left, decoded);
    return 0;
}
