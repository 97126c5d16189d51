/*
 * Keeps name/value pairs in two parallel lists and turns them into query, header or JSON text,
 * along with the byte-wise percent-encoding the query form uses. Add, Set and Remove change both
 * lists at the same index, so the k-th value always belongs to the k-th name. Every lookup goes
 * through IndexOf, which takes the first pair with that name. Each text form adds a separator
 * after every pair and cuts the last one off at the end.
 */
#include "script/namevaluelist.h"

#include "net/codepage.h"
#include "net/markertext.h"

Text ToUtf8(const Text &text)
{
    return AnsiToUtf8(text);
}

Text UrlEncode(const Text &text, bool keepSafe, bool toUtf8)
{
    const Text bytes = toUtf8 ? ToUtf8(text) : text;
    static const char hex[] = "0123456789ABCDEF";
    Text encoded;
    // Three bytes per input byte is the most the output can need, when every byte becomes %XX.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        const bool safe =
            (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.';
        if (keepSafe && safe) {
            encoded.append(byte);
        } else {
            // Each byte becomes its two hex digits, so 0xE4 gives "%E4" and a space gives "%20".
            // With keepSafe false, letters and digits are encoded too.
            encoded.append('%');
            encoded.append(hex[b >> 4]);
            encoded.append(hex[b & 0x0F]);
        }
    }
    return encoded;
}

void NameValueList::Add(const Text &name, const Text &value, bool toUtf8)
{
    names.append(toUtf8 ? ToUtf8(name) : name);
    values.append(toUtf8 ? ToUtf8(value) : value);
}

void NameValueList::ParseQuery(const Text &text, bool toUtf8)
{
    // Each piece between "&" becomes one pair, split at its "=". Going through Add means toUtf8
    // applies to both the name and the value.
    for (const Text &piece : SplitText(text, "&"))
        Add(TextBeforeMarker(piece, "="), TextAfterMarker(piece, "="), toUtf8);
}

qsizetype NameValueList::IndexOf(const Text &name) const
{
    return names.indexOf(name);
}

Text NameValueList::Get(const Text &name) const
{
    const qsizetype i = IndexOf(name);
    return i < 0 ? Text() : values.at(i);
}

void NameValueList::Set(const Text &name, const Text &value)
{
    const qsizetype i = IndexOf(name);
    // A name not yet present is appended without UTF-8 conversion. An existing name has only its
    // first pair changed, and any later pairs with the same name stay as they are.
    if (i < 0)
        Add(name, value);
    else
        values[i] = value;
}

Text NameValueList::ToQueryText(bool encode) const
{
    Text query;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // In the encoded form, names and values keep only letters, digits, "-" and ".", so "a b"
        // is written "a%20b".
        query += encode ? UrlEncode(names.at(i), true) : names.at(i);
        query += '=';
        query += encode ? UrlEncode(values.at(i), true) : values.at(i);
        query += '&';
    }
    // Removes the "&" left after the last pair.
    query.chop(1);
    return query;
}

Text NameValueList::ToHeaderText(bool encode) const
{
    Text block;
    for (qsizetype i = 0; i < names.size(); ++i) {
        block += names.at(i);
        block += ": ";
        // Header names are written as given; only values are ever encoded.
        block += encode ? UrlEncode(values.at(i), true) : values.at(i);
        block += "\r\n";
    }
    block.chop(2);
    return block;
}

QList<Text> &NameValueList::Names(QList<Text> &list) const
{
    list = names;
    return list;
}

QList<Text> &NameValueList::Values(QList<Text> &list) const
{
    list = values;
    return list;
}

void NameValueList::ClearAll()
{
    names.clear();
    values.clear();
}

void NameValueList::Remove(const Text &name)
{
    const qsizetype i = IndexOf(name);
    if (i < 0)
        return;
    names.removeAt(i);
    values.removeAt(i);
}

Text NameValueList::ToJsonText() const
{
    Text json = "{";
    for (qsizetype i = 0; i < names.size(); ++i)
        json += '"' + names.at(i) + "\":\"" + EscapeQuotes(values.at(i)) + "\",";
    // The comma after the last pair goes. Because the text starts with "{", the start check never
    // fires, and an empty list gives "{}".
    TrimAffix(json, ",");
    return json + '}';
}

Text NameValueList::EscapeQuotes(const Text &text)
{
    Text escaped = text;
    return escaped.replace("\"", "\\\"");
}

Text NameValueList::TrimAffix(Text &text, const Text &affix)
{
    if (!affix.isEmpty()) {
        // FindText walks whole characters, so the second byte of a two-byte character never counts as an affix.
        const qsizetype start = text.size() - affix.size() + 1;
        if (start >= 1 && FindText(text, affix, static_cast<int>(start)) == start)
            text.chop(affix.size());
        // This checks the already shortened text, so a text equal to the affix is emptied by the
        // end check and left alone here.
        if (text.startsWith(affix))
            text.remove(0, affix.size());
    }
    return text;
}
