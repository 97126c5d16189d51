/*
 * Converts between the program's code-page-936 byte text and Unicode through ICU. Decoding and
 * encoding take an ASCII shortcut and otherwise use one windows-936 converter per thread, which
 * writes "?" for characters the code page lacks. The UTF-16LE, UTF-8 and named-charset conversions
 * all pass through these two. Text coming from outside is cut at its first zero, as a
 * zero-terminated string would be. UTF-16 input has its combining sequences precomposed first, so
 * that accented letters the code page holds map to their own bytes.
 */
#include "net/codepage.h"

#include <unicode/ucnv.h>

#include <memory>

namespace {

// Deleter for unique_ptr, so that a converter is closed on every return path.
struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// ICU converters keep state and are not thread-safe: one per thread, opened on first use.
UConverter *Converter936()
{
    // Opened once per thread; if opening fails the pointer stays null for that thread, and both
    // callers then return the empty result.
    thread_local std::unique_ptr<UConverter, ConverterCloser> converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter *opened = ucnv_open("windows-936-2000", &status);
        if (U_FAILURE(status))
            return std::unique_ptr<UConverter, ConverterCloser>();
        status = U_ZERO_ERROR;
        // Sets "?" as the substitute written for characters the code page lacks.
        ucnv_setSubstChars(opened, "?", 1, &status);
        return std::unique_ptr<UConverter, ConverterCloser>(opened);
    }();
    return converter.get();
}

Text UntilZero(Text text)
{
    // Cuts at the first zero byte; a text without one comes back whole.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

// A base character followed by combining marks becomes its precomposed form where one exists. Only such
// sequences are touched: full NFC would also fold singletons such as the CJK compatibility ideographs, which
// the code page holds under bytes of their own.
QString ComposeCombiningSequences(const QString &utf16)
{
    QString composed;
    composed.reserve(utf16.size());
    qsizetype i = 0;
    // Takes one base character at a time, a surrogate pair counting as one base, and then every
    // mark that follows it. For example "e" followed by U+0301 becomes U+00E9, while a character
    // with no mark after it is copied unchanged.
    while (i < utf16.size()) {
        qsizetype end = i + 1;
        if (utf16.at(i).isHighSurrogate() && end < utf16.size() && utf16.at(end).isLowSurrogate())
            ++end;
        const qsizetype baseEnd = end;
        while (end < utf16.size() && utf16.at(end).isMark())
            ++end;
        const QString sequence = utf16.mid(i, end - i);
        composed += end > baseEnd ? sequence.normalized(QString::NormalizationForm_C) : sequence;
        i = end;
    }
    return composed;
}

bool IsCodePage936Name(const Text &charset)
{
    // Matched lower-cased, so "GBK" and "gbk" both name the code page itself.
    static const QList<Text> names = {"gb2312", "gbk", "cp936", "windows-936", "x-gbk", "gb_2312-80", "csgb2312"};
    return names.contains(charset.toLower());
}

} // namespace

bool CharsetToAnsi(const QByteArray &bytes, const Text &charset, Text &text)
{
    if (charset.isEmpty())
        return false;
    QString decoded;
    if (IsCodePage936Name(charset)) {
        decoded = DecodeCodePage936(bytes);
    } else {
        UErrorCode status = U_ZERO_ERROR;
        // Other names go to ICU; a name it does not know fails to open, and the call returns false
        // with text untouched.
        std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(charset.constData(), &status));
        if (U_FAILURE(status) || !converter)
            return false;
        if (!bytes.isEmpty()) {
            status = U_ZERO_ERROR;
            // This pass has no buffer and only measures: ICU gives the needed length and reports
            // U_BUFFER_OVERFLOW_ERROR, which is expected here.
            const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes.constData(),
                                                 static_cast<int32_t>(bytes.size()), &status);
            if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
                return false;
            decoded.resize(needed);
            status = U_ZERO_ERROR;
            // Reset so that the converting pass starts from a fresh converter state.
            ucnv_reset(converter.get());
            const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(decoded.data()), needed,
                                                 bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
            // A buffer filled exactly leaves no room for a terminator; ICU reports that as a
            // warning, not as a failure.
            if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
                return false;
            decoded.truncate(length);
        }
    }
    // A byte-order mark is read as a mark, not as text.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    // Whatever the charset, the result is code-page-936 bytes, with "?" for characters the code
    // page lacks.
    text = UntilZero(EncodeCodePage936(decoded));
    return true;
}

namespace {

bool IsAscii(const char *data, qsizetype size)
{
    // ORs all bytes together; the result stays below 0x80 only when no byte has its high bit set.
    // Empty input counts as ASCII.
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(data[i]);
    return any < 0x80;
}

bool IsAscii(const QString &string)
{
    char16_t any = 0;
    for (const QChar c : string)
        any |= c.unicode();
    return any < 0x80;
}

} // namespace

QString DecodeCodePage936(const Text &text)
{
    // The code page's single bytes are ASCII; most texts of the program's network side are nothing else.
    if (IsAscii(text.constData(), text.size()))
        return QString::fromLatin1(text);
    UConverter *converter = Converter936();
    if (converter == nullptr)
        return {};
    // Each input byte yields at most one UTF-16 unit, so the byte count is room enough: two-byte
    // characters give one unit per two bytes.
    QString result(text.size(), Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(result.data()),
                                         static_cast<int32_t>(result.size()), text.constData(),
                                         static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    result.truncate(length);
    return result;
}

Text EncodeCodePage936(const QString &string)
{
    if (IsAscii(string))
        return string.toLatin1();
    UConverter *converter = Converter936();
    if (converter == nullptr)
        return {};
    // Twice the unit count is the room allowed, since a code-page character takes one or two
    // bytes.
    Text result(string.size() * 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length =
        ucnv_fromUChars(converter, result.data(), static_cast<int32_t>(result.size()),
                        reinterpret_cast<const UChar *>(string.constData()), static_cast<int32_t>(string.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    result.truncate(length);
    return result;
}

QByteArray AnsiToUtf16(const Text &text)
{
    // A text ends at its first zero byte, as the zero-terminated original does.
    const Text characters = UntilZero(text);
    if (characters.isEmpty())
        return {};
    const QString utf16 = DecodeCodePage936(characters);
    QByteArray bytes;
    // Two bytes for each unit, plus two for the terminating zero character.
    bytes.reserve((utf16.size() + 1) * 2);
    for (const QChar unit : utf16) {
        // Low byte first, as UTF-16LE requires: U+4E2D becomes 0x2D then 0x4E.
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

Text Utf16ToAnsi(const QByteArray &utf16Bytes)
{
    // The size is halved, so an odd trailing byte is ignored.
    QString utf16(utf16Bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < utf16.size(); ++i)
        utf16[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(utf16Bytes.at(2 * i)) |
                                               (static_cast<unsigned char>(utf16Bytes.at(2 * i + 1)) << 8)));
    const qsizetype zero = utf16.indexOf(QChar(0));
    if (zero >= 0)
        utf16.truncate(zero);
    // Precomposing first lets a base letter with a combining accent find its single code-page
    // character.
    return EncodeCodePage936(ComposeCombiningSequences(utf16));
}

Text Utf8ToAnsi(const QByteArray &utf8Bytes)
{
    if (utf8Bytes.isEmpty())
        return {};
    return UntilZero(EncodeCodePage936(QString::fromUtf8(utf8Bytes)));
}

// Unlike the other directions, no cut at a zero byte: zero bytes are carried into the UTF-8
// result.
QByteArray AnsiToUtf8(const Text &text) { return DecodeCodePage936(text).toUtf8(); }
