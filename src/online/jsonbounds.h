#pragma once

#include "net/text.h"

// How large a JSON text from the network may be before the script engine is allowed to read it. The engine
// reads a document as one literal: an array of about half a million elements crashes it, an object's members
// cost time that grows with their square, and every byte of a text costs the engine about a hundred bytes of
// memory. The defaults keep the engine's read of the largest text they accept near a tenth of a second and a
// few tens of megabytes, well inside the watchdog's second even on a busy machine, and stay far above a real
// document (a few kilobytes, a few dozen lines, nodes of a few members, nested a few levels).
struct JsonBounds {
    qsizetype bytes = 128 * 1024;
    int elements = 10000; // of any one array
    int members = 1000;   // of any one object
    int depth = 64;       // arrays and objects open at once
};

// Whether the text is one JSON object or array within the bounds, in strict JSON grammar, with nothing but
// white space around it. The text is code page 936: inside strings a byte from 0x81 to 0xFE starts a
// two-byte character, whose second byte (it may be a backslash) must be one the code page knows; outside
// strings any byte of 0x80 or above is refused. Raw line breaks inside strings pass, since the reader writes
// them as escapes before the engine sees them.
bool IsBoundedJson(const Text &text, const JsonBounds &bounds = {});
