#pragma once

#include "net/text.h"

#include <QDateTime>

// The clock field's text: the date as "2020年3月1日", then the time down to its last part that is not zero
// ("8时5分7秒", "8时5分", "8时"); at exactly midnight only the date.
Text ClockText(const QDateTime &local);

// A duration in seconds read from text: full-width forms folded first, then leading white space, an optional
// sign and the leading digits; text without leading digits gives 0. Values past the 32-bit range saturate.
int DurationFromText(const Text &text);

// Replaces the code page 936 full-width forms of ASCII (A3 A1 to A3 FE, and the full-width space A1 A1) by
// their ASCII characters; every other character stays as it is.
Text FoldFullWidth(const Text &text);
