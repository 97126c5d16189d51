#pragma once

#include "net/text.h"

// Everything before the first occurrence of marker; empty when there is none.
Text TextBeforeMarker(const Text &text, const Text &marker);
// Everything after the last occurrence of marker that lies wholly inside the text without its final
// character; empty when there is none.
Text TextAfterMarker(const Text &text, const Text &marker);
// The text strictly between the first left marker and the next right marker. "#引号" in either marker
// stands for a double quote.
Text TextBetween(const Text &text, const Text &left, const Text &right);
