/*
 * Redraws a verification picture through the Canvas interface: it clears the canvas, adds noise
 * arcs from TimestampRandom values, then writes the new code text.
 */
#include "verify/drawnewcode.h"

#include "verify/canvas.h"
#include "verify/randomtext.h"

void DrawNewCode(Canvas &canvas, Text &verificationCode, int arcCount)
{
    canvas.Clear();
    for (int i = 0; i < arcCount; ++i) {
        // Eight values in this order: x1, y1, x2, y2, x3, y3, x4, y4.
        const int x1 = TimestampRandom(0, 88);
        const int y1 = TimestampRandom(0, 32);
        const int x2 = TimestampRandom(0, 88);
        const int y2 = TimestampRandom(0, 32);
        const int x3 = TimestampRandom(0, 88);
        const int y3 = TimestampRandom(0, 32);
        const int x4 = TimestampRandom(0, 88);
        const int y4 = TimestampRandom(0, 32);
        canvas.Arc(x1, y1, x2, y2, x3, y3, x4, y4);
    }
    // The caller's code is replaced before it is written, so a later check compares against the
    // code shown.
    verificationCode = UpperAscii(RandomText(5));
    canvas.WriteLine(verificationCode);
}
