#pragma once

#include "net/text.h"

// Positions of the units in both unit lists of the converter.
enum UnitIndex { UnitSeconds = 0, UnitMinutes = 1, UnitHours = 2, UnitDays = 3 };

// An amount read from text: full-width forms folded first, then read as a C decimal number (white space,
// sign, digits, point, exponent) up to the first other character; text without a number gives 0.
double NumberFromText(const Text &text);

// "%.13g" with the exponent written with its sign and three digits, as in 1.157407407407e-005.
Text NumberToText(double value);

// The amount converted between two units (UnitIndex); formula, when given, receives the short formula
// that shows the factor applied ("=", "×60^-1=", "×24×60^2=", "×60^-2÷24=").
double ConvertTime(double amount, int fromUnit, int toUnit, Text *formula = nullptr);
