#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The program's text: code page 936 bytes. Two-byte characters start with a byte of 0x80 or above.
// Positions count bytes from 1; 0 means "not found".
using Text = QByteArray;

// A literal of the program written in this UTF-8 source, as code page 936 text.
Text Ansi(const char *utf8Literal);

// The one pair of conversions used where a widget shows or edits text.
QString AnsiToQString(const Text &text);
Text QStringToAnsi(const QString &string);

// Whether the byte at 0-based index i starts a two-byte character.
inline bool IsLeadByte(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

// Position (from 1) of the first occurrence of needle at or after position from, never starting on the
// second byte of a two-byte character; 0 when there is none. An empty needle is never found.
int FindText(const Text &text, const Text &needle, int from = 1);

// FindText with the ASCII letters compared without case, as FindText(UpperAscii(text), UpperAscii(needle)).
int FindTextIgnoringCase(const Text &text, const Text &needle, int from = 1);

// Splits at every separator; keeps empty pieces except an empty last piece; an empty text gives no pieces.
QList<Text> SplitText(const Text &text, const Text &separator);

// Removes ASCII spaces and full-width spaces (A1 A1) at both ends.
Text TrimText(const Text &text);

// Upper-cases the ASCII letters a to z only; two-byte characters stay as they are.
Text UpperAscii(const Text &text);

// The bytes from 1-based position start, count bytes long (clamped), as the program's text services cut them.
Text MidText(const Text &text, int start, int count);
