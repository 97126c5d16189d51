#pragma once

#include "net/text.h"

// Character kinds of RandomText, combined as a mask; no kind set means digits.
enum RandomTextKind { Digits = 1, LowerLetters = 2, UpperLetters = 4, Punctuation = 8 };

// length characters drawn uniformly from the pools the mask selects; below 1 gives the empty text.
Text RandomText(int length, int kinds = 0);

// A value from lower to upper, both included, taken from the processor's time-stamp counter at the moment of
// the call through one linear congruential step.
int TimestampRandom(int lower, int upper);
