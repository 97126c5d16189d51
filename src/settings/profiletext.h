#pragma once

#include "net/text.h"

// The contents of a profile (INI) file, read and changed the way the system's profile functions do it:
// section and key names compared with ASCII case ignored and surrounding blanks trimmed, the first matching
// section and key win, lines starting with ';' are comments, a missing section or key reads as the default.

// The value of key in section, blanks trimmed and one pair of enclosing quotes removed, cut to
// bufferSize - 1 bytes as a caller's buffer of that size would hold it; defaultText when there is none.
Text ReadProfileText(const QByteArray &content, const Text &section, const Text &key, const Text &defaultText = {},
                     int bufferSize = 10240);

// The contents after writing key=value into section. An existing key keeps its line's name and line end and
// gets the new value; a new key goes after the last line of its section; a new section goes at the end. New
// lines end in CR LF and every other line stays byte for byte. Writing the value a key already has changes
// nothing.
QByteArray WriteProfileText(const QByteArray &content, const Text &section, const Text &key, const Text &value);
