#pragma once

#include "net/text.h"

// A header block: lines "Name: value" separated by CR LF. A cookie list: items "name=value" separated by "; ".

// The block with every header name capitalised piece by piece at "-" (ASCII letters only); lines without a
// colon are dropped and the result has no CR LF at its end.
Text NormalizeHeaderNames(const Text &block);
// The value of the first line that starts with name (exact case), read after the last "name: " in that line;
// empty when no line starts with name or that line lacks "name: ".
Text GetHeaderValue(const Text &block, const Text &name);
// The part of a cookie item before its first "=", trimmed; the whole item trimmed when it has none.
Text CookieName(const Text &item);
// The pieces of text between separators with exact repeats removed, joined again; no separator at the end.
Text UniqueJoin(const Text &text, const Text &separator);
// The received cookies first, then the sent ones whose names the response did not set, without items ending in
// "=deleted" and without exact repeats. sent holds the result afterwards; received holds its trimmed form.
Text MergeCookies(Text &sent, Text &received);
