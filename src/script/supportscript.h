#pragma once

#include <QString>

class ScriptEngine;

// Loads what every JSON document's engine gets first: the three support functions and the JSON writer (always
// ours: its escapes differ from the engine's own), with a reader and the older helpers where missing. The
// prelude, our own code (the root and its helpers), is compiled in the same evaluation. False when a part
// could not be loaded.
bool LoadSupport(ScriptEngine &engine, const QString &prelude = {});
