#pragma once

#include "net/text.h"

#include <QList>

// The text converted from code page 936 to UTF-8 bytes.
Text ToUtf8(const Text &text);
// Percent-encodes byte by byte with upper-case hex digits. keepSafe keeps A-Z, a-z, 0-9, "-" and "."; toUtf8
// encodes the UTF-8 form of the text.
Text UrlEncode(const Text &text, bool keepSafe = false, bool toUtf8 = false);

// An ordered list of name/value pairs with the text forms web requests need. Names need not be unique;
// lookups take the first pair whose name is equal, byte for byte.
class NameValueList {
public:
    void Add(const Text &name, const Text &value, bool toUtf8 = false);
    // Adds the pairs of a query text; nothing is percent-decoded.
    void ParseQuery(const Text &text, bool toUtf8 = false);
    Text Get(const Text &name) const;
    void Set(const Text &name, const Text &value);
    Text ToQueryText(bool encode = false) const;
    // One line of name ": " value per pair, lines separated by CR LF, no line break after the last.
    Text ToHeaderText(bool encode = false) const;
    QList<Text> &Names(QList<Text> &list) const;
    QList<Text> &Values(QList<Text> &list) const;
    void ClearAll();
    void Remove(const Text &name);
    // A flat object of strings; only double quotes in values are escaped.
    Text ToJsonText() const;

    static Text EscapeQuotes(const Text &text);
    // Removes one affix from the end, then one from the start; the text receives the result.
    static Text TrimAffix(Text &text, const Text &affix);

private:
    qsizetype IndexOf(const Text &name) const;

    QList<Text> names;
    QList<Text> values; // the k-th value belongs to the k-th name
};
