#pragma once

#include <QString>
#include <QStringList>

// The script loaded into every JSON document's engine first: the three support functions and the JSON writer
// (always ours: its escapes differ from the engine's own), with a reader and the older helpers where missing.
// It is a function expression, to be called with SupportScriptArguments().
const QString &SupportScript();
const QStringList &SupportScriptArguments();
