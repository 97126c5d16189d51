#pragma once

#include <QString>

// The script loaded into every JSON document's engine first: the three support functions and the JSON writer
// (always ours: its escapes differ from the engine's own), with a reader and the older helpers where missing.
const QString &SupportScript();
