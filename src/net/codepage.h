#pragma once

#include "net/text.h"

#include <QString>

// Code page 936 as Microsoft defines it (0x80 is the euro sign, 0xFF is U+F8F5), through ICU's windows-936
// table. Characters the code page lacks become "?".
QString DecodeCodePage936(const Text &text);
Text EncodeCodePage936(const QString &string);

// UTF-16LE bytes of the text with a terminating zero character; an empty text gives no bytes.
QByteArray AnsiToUtf16(const Text &text);
// UTF-16LE bytes to text, composite characters precomposed first; the result ends at the first zero.
Text Utf16ToAnsi(const QByteArray &utf16Bytes);
// UTF-8 bytes to text; characters the code page lacks become "?"; the result ends at the first zero.
Text Utf8ToAnsi(const QByteArray &utf8Bytes);
// Text to UTF-8 bytes; byte sequences that are not code page 936 become U+FFFD.
QByteArray AnsiToUtf8(const Text &text);

// Bytes in the character set named charset (any name the converter knows; the code page 936 names map to the
// code page itself), as text ending at the first zero. False, with text untouched, when the name is unknown.
bool CharsetToAnsi(const QByteArray &bytes, const Text &charset, Text &text);
