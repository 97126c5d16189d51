#pragma once

#include "net/text.h"

// What the program reads out of an online outline document.
struct DocumentTexts {
    Text head;
    Text body;
    Text link;
};
