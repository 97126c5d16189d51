#pragma once

#include "net/text.h"

class Canvas;

// Clears the canvas, scribbles arcCount noise arcs, stores a new five-digit code (upper-cased) in
// verificationCode and writes it at the top-left corner, on top of the arcs.
void DrawNewCode(Canvas &canvas, Text &verificationCode, int arcCount = 3);
