#pragma once

#include "net/text.h"

// Whether the text is an absolute http or https address with a host, fit to hand to the web browser. Links
// that come from the network are checked with it: anything else could start a local program or open a file.
bool IsWebAddress(const Text &address);
