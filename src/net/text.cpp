#include "net/text.h"

#include "net/codepage.h"

#include <cstring>

Text Ansi(const char *utf8Literal) { return QStringToAnsi(QString::fromUtf8(utf8Literal)); }

QString AnsiToQString(const Text &text) { return DecodeCodePage936(text); }

Text QStringToAnsi(const QString &string) { return EncodeCodePage936(string); }

int FindText(const Text &text, const Text &needle, int from)
{
    const qsizetype n = needle.size();
    if (n == 0 || from < 1)
        return 0;
    const qsizetype last = text.size() - n;
    qsizetype i = 0;
    // Walk character by character from the start so that a lead byte's second byte is never a start.
    while (i <= last) {
        if (i + 1 >= from && text.at(i) == needle.at(0) && std::memcmp(text.constData() + i, needle.constData(), n) == 0)
            return static_cast<int>(i + 1);
        i += (IsLeadByte(text.at(i)) && i + 1 < text.size()) ? 2 : 1;
    }
    return 0;
}

QList<Text> SplitText(const Text &text, const Text &separator)
{
    QList<Text> pieces;
    if (text.isEmpty())
        return pieces;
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
    for (qsizetype i = 0; i < result.size(); ++i) {
        char &c = result[i];
        if (IsLeadByte(c))
            ++i; // a trail byte may look like a letter; the character stays as it is
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

Text MidText(const Text &text, int start, int count)
{
    if (start < 1 || count <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}
