/*
 * Reads and writes decimal amounts of time and converts them between units. NumberFromText folds
 * full-width characters, skips C whitespace and a sign, scans the longest plain decimal number
 * with an optional exponent by hand, and gives exactly that span to std::from_chars; input with no
 * digits reads as 0. NumberToText writes 13 significant digits and pads the exponent to three
 * digits. ConvertTime scales by powers of 60, swapping one factor for 24 when days are involved,
 * and can return the formula it applied.
 */
#include "timers/timeconvert.h"

#include "timers/clocktext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsCSpace(char c)
{
    // These are space plus tab through carriage return, the whitespace set of the C locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double NumberFromText(const Text &text)
{
    const Text folded = FoldFullWidth(text);
    const char *const begin = folded.constData();
    const char *const end = begin + folded.size();
    const char *p = begin;
    while (p < end && IsCSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Find the longest decimal number by hand: the C library would also take "inf", "nan" and hex forms,
    // which an amount of time never is.
    const char *const numberBegin = p;
    int integerDigits = 0;
    // This records where the leading digit sits. For "0.05", integerDigits ends at 1 and
    // firstSignificant at 2; for "123" it is 0. It stays -1 when every digit is zero.
    int firstSignificant = -1; // decimal position (relative to the point) of the first non-zero digit
    for (; p < end && IsDigit(*p); ++p, ++integerDigits)
        if (*p != '0' && firstSignificant < 0)
            firstSignificant = integerDigits;
    int fractionDigits = 0;
    if (p < end && *p == '.') {
        const char *q = p + 1;
        for (; q < end && IsDigit(*q); ++q, ++fractionDigits)
            if (*q != '0' && firstSignificant < 0)
                firstSignificant = integerDigits + fractionDigits;
        // A lone "." has no digits and is not consumed; "5." and ".5" both are.
        if (integerDigits + fractionDigits > 0)
            p = q;
    }
    // Covers empty text, a bare sign and a bare point.
    if (integerDigits + fractionDigits == 0)
        return 0.0;
    long long exponent = 0;
    // The exponent is taken only when a digit follows it, so "5e" reads as 5.
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (q < end && IsDigit(*q)) {
            for (; q < end && IsDigit(*q); ++q)
                exponent = std::min(exponent * 10 + (*q - '0'), 100000LL);
            if (negativeExponent)
                exponent = -exponent;
            p = q;
        }
    }
    double value = 0.0;
    // The parse is limited to the scanned span. The sign was removed first because from_chars
    // rejects a leading '+'.
    const auto [last, error] = std::from_chars(numberBegin, p, value, std::chars_format::general);
    (void)last;
    // On this error from_chars leaves value untouched, so the result is set here. For "1e400",
    // magnitude = 1-0-1+400 = 400 gives infinity. For "0.05e-400", magnitude = 1-2-1-400 = -402
    // gives 0.
    if (error == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives 0, as the C library's reading does.
        const long long magnitude = integerDigits - firstSignificant - 1 + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

Text NumberToText(double value)
{
    char buffer[64];
    // The general format writes the exponent with a sign and at least two digits. For example,
    // 1e20 becomes "1e+20", which the padding below turns into "1e+020".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    // A 64-byte buffer holds any 13-digit result, so this fallback is defensive.
    if (error != std::errc())
        return Text("0");
    Text text(buffer, end - buffer);
    // The exponent always has a sign and at least three digits.
    const qsizetype e = text.indexOf('e');
    if (e >= 0) {
        // e+2 skips the 'e' and its sign, leaving only the exponent's digits.
        Text digits = text.mid(e + 2);
        while (digits.size() < 3)
            digits.prepend('0');
        text = text.left(e + 2) + digits;
    }
    return text;
}

double ConvertTime(double amount, int fromUnit, int toUnit, Text *formula)
{
    // Units are ordered, and a positive d converts to a smaller unit. Below UnitDays each step is
    // a factor of 60.
    const int d = fromUnit - toUnit;
    Text shown;
    double result = amount;
    if (d == 0) {
        shown = "=";
    } else if (fromUnit < UnitDays && toUnit < UnitDays) {
        shown = Ansi("×60^") + Text::number(d) + "=";
        result = amount * std::pow(60.0, d);
    } else {
        // One factor 60 becomes the factor 24.
        const int e = d > 0 ? d - 1 : d + 1;
        if (d > 0) {
            shown = Ansi("×24×60^") + Text::number(e) + "=";
            result = amount * std::pow(60.0, e) * 24;
        } else {
            shown = Ansi("×60^") + Text::number(e) + Ansi("÷24=");
            result = amount * std::pow(60.0, e) / 24;
        }
    }
    // A null formula pointer skips the formula text and returns only the number.
    if (formula)
        *formula = shown;
    return result;
}
