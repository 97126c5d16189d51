#pragma once

#include "net/text.h"

#include <chrono>

// What the program reads out of an online outline document.
struct DocumentTexts {
    Text head;
    Text body;
    Text link;
};

// Reads the outline's fixed shape: the first node's first child is the heading, the second node's children
// are the lines of the body (each followed by CR LF), the third node's first child holds the link as an HTML
// anchor, whose href value is taken. Missing parts give empty texts; only string texts count. A definition
// that is not JSON within the reader's bounds (IsBoundedJson) gives the empty record. The lines are read only
// while the budget, counted from the call, lasts: the window waits for this read, so a document of thousands
// of lines keeps the lines read by then.
DocumentTexts ParseDocumentTexts(const Text &definition,
                                 std::chrono::milliseconds budget = std::chrono::milliseconds(1000));
