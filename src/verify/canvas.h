#pragma once

#include "net/text.h"

// The drawing operations a verification code needs; the window's canvas provides them, tests record them.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Fills the canvas with its background colour; the text position returns to the top-left corner.
    virtual void Clear() = 0;
    // The arc of the ellipse inscribed in the rectangle (x1, y1)-(x2, y2), running counter-clockwise from the
    // ray towards (x3, y3) to the ray towards (x4, y4), in the canvas's pen.
    virtual void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
    // Writes the text at the text position in the canvas's font and moves the position to the next line.
    virtual void WriteLine(const Text &text) = 0;
};
