#include "net/text.h"

#include "net/codepage.h"

#include <algorithm>
#include <cstring>

Text Ansi(const char *utf8Literal) { return QStringToAnsi(QString::fromUtf8(utf8Literal)); }

QString AnsiToQString(const Text &text) { return DecodeCodePage936(text); }

Text QStringToAnsi(const QString &string) { return EncodeCodePage936(string); }

namespace {

// Whether byte position i starts a character. A byte below 0x80 is never a lead byte, so the byte after it always
// starts one; from there, a run of bytes of 0x80 and above pairs up as lead and second byte.
bool StartsCharacter(const char *data, qsizetype i)
{
    qsizetype highRun = 0;
    while (i - highRun > 0 && IsLeadByte(data[i - highRun - 1]))
        ++highRun;
    return highRun % 2 == 0;
}

} // namespace

int FindText(const Text &text, const Text &needle, int from)
{
    const qsizetype n = needle.size();
    if (n == 0 || from < 1)
        return 0;
    const char *data = text.constData();
    const qsizetype last = text.size() - n;
    qsizetype searchFrom = from - 1;
    while (searchFrom <= last) {
        const void *hit = std::memchr(data + searchFrom, needle.at(0), static_cast<size_t>(last - searchFrom + 1));
        if (hit == nullptr)
            return 0;
        const qsizetype candidate = static_cast<const char *>(hit) - data;
        if (std::memcmp(data + candidate, needle.constData(), static_cast<size_t>(n)) == 0 &&
            StartsCharacter(data, candidate))
            return static_cast<int>(candidate + 1);
        searchFrom = candidate + 1;
    }
    return 0;
}

int FindTextIgnoringCase(const Text &text, const Text &needle, int from)
{
    const qsizetype n = needle.size();
    if (n == 0 || from < 1)
        return 0;
    for (const char c : needle) {
        // A needle with two-byte characters: their second bytes keep their case, which the copies take care of.
        if (IsLeadByte(c))
            return FindText(UpperAscii(text), UpperAscii(needle), from);
    }
    // An ASCII needle: a match starting on a character boundary covers no two-byte character, so comparing byte by
    // byte without case is the same as comparing the upper-cased texts.
    const char *data = text.constData();
    const qsizetype last = text.size() - n;
    const char first = needle.at(0);
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    const char firstLower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    const auto next = [&](qsizetype from, char c) {
        const void *hit = std::memchr(data + from, c, static_cast<size_t>(last - from + 1));
        return hit == nullptr ? last + 1 : static_cast<const char *>(hit) - data;
    };
    qsizetype nextUpper = -1;
    qsizetype nextLower = -1;
    for (qsizetype i = from - 1; i <= last; ++i) {
        // Candidates are the next places of the first character in either case.
        if (nextUpper < i)
            nextUpper = next(i, firstUpper);
        if (nextLower < i)
            nextLower = firstLower == firstUpper ? nextUpper : next(i, firstLower);
        i = std::min(nextUpper, nextLower);
        if (i > last)
            break;
        if (qstrnicmp(data + i, n, needle.constData(), n) == 0 && StartsCharacter(data, i))
            return static_cast<int>(i + 1);
    }
    return 0;
}

QList<Text> SplitText(const Text &text, const Text &separator)
{
    QList<Text> pieces;
    if (text.isEmpty())
        return pieces;
    pieces.reserve(8);
    int start = 1;
    for (int p = FindText(text, separator, start); p != 0; p = FindText(text, separator, start)) {
        pieces.append(text.mid(start - 1, p - start));
        start = p + static_cast<int>(separator.size());
    }
    if (start <= text.size())
        pieces.append(text.mid(start - 1));
    return pieces;
}

Text TrimText(const Text &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto fullWidthAt = [&](qsizetype i) {
        return i + 1 < text.size() && static_cast<unsigned char>(text.at(i)) == 0xA1 &&
               static_cast<unsigned char>(text.at(i + 1)) == 0xA1;
    };
    while (begin < end) {
        if (text.at(begin) == ' ')
            ++begin;
        else if (begin + 2 <= end && fullWidthAt(begin))
            begin += 2;
        else
            break;
    }
    while (end > begin) {
        if (text.at(end - 1) == ' ')
            --end;
        else if (end - 2 >= begin && fullWidthAt(end - 2))
            end -= 2;
        else
            break;
    }
    return text.mid(begin, end - begin);
}

Text UpperAscii(const Text &text)
{
    Text result = text;
    char *data = result.data();
    const qsizetype size = result.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (IsLeadByte(c))
            ++i; // a second byte may look like a letter; the character stays as it is
        else if (c >= 'a' && c <= 'z')
            data[i] = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

Text MidText(const Text &text, int start, int count)
{
    if (start < 1 || count <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}
