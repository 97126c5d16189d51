/*
 * Formats a local date and time as clock text, and reads a signed whole number from text after
 * folding the code page 936 full-width forms of ASCII to ASCII. Because DurationFromText folds
 * first, full-width digits, signs and spaces read like their ASCII forms.
 */
#include "timers/clocktext.h"

#include <climits>

namespace {

Text Number(int value)
{
    return Text::number(value);
}

bool IsCSpace(char c)
{
    // Space plus the bytes 9 to 13 (tab, LF, VT, FF, CR): the set isspace takes in the C locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

Text ClockText(const QDateTime &local)
{
    const QDate date = local.date();
    const QTime time = local.time();
    Text text = Number(date.year()) + Ansi("年") + Number(date.month()) + Ansi("月") + Number(date.day()) + Ansi("日");
    // The time goes down to the last part that is not zero, so the zeros before it stay: 8:00:07
    // gives 8时0分7秒.
    if (time.second() != 0)
        text +=
            Number(time.hour()) + Ansi("时") + Number(time.minute()) + Ansi("分") + Number(time.second()) + Ansi("秒");
    else if (time.minute() != 0)
        text += Number(time.hour()) + Ansi("时") + Number(time.minute()) + Ansi("分");
    else if (time.hour() != 0)
        text += Number(time.hour()) + Ansi("时");
    return text;
}

Text FoldFullWidth(const Text &text)
{
    Text folded;
    folded.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text.at(i));
        // A lead byte in the last position has no trail byte, so it is copied on its own.
        if (!IsLeadByte(text.at(i)) || i + 1 >= text.size()) {
            folded += text.at(i);
            ++i;
            continue;
        }
        const auto trail = static_cast<unsigned char>(text.at(i + 1));
        // Row A3 of the code page holds the ASCII characters 21 to 7E at the same offsets.
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            folded += static_cast<char>(trail - 0x80);
        else if (lead == 0xA1 && trail == 0xA1)
            folded += ' ';
        else
            folded += text.mid(i, 2);
        i += 2;
    }
    return folded;
}

int DurationFromText(const Text &text)
{
    const Text folded = FoldFullWidth(text);
    qsizetype i = 0;
    while (i < folded.size() && IsCSpace(folded.at(i)))
        ++i;
    bool negative = false;
    if (i < folded.size() && (folded.at(i) == '+' || folded.at(i) == '-')) {
        negative = folded.at(i) == '-';
        ++i;
    }
    long long value = 0;
    for (; i < folded.size() && folded.at(i) >= '0' && folded.at(i) <= '9'; ++i) {
        value = value * 10 + (folded.at(i) - '0');
        // Stop growing once past the range; the result saturates like the C library's reading does.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
