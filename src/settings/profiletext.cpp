#include "settings/profiletext.h"

#include <QList>

#include <cstring>
#include <optional>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView TrimBlanks(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && (IsBlank(text.at(end - 1)) || text.at(end - 1) == '\r'))
        --end;
    return text.sliced(begin, end - begin);
}

// Whether the names are equal once trimmed and upper-cased as UpperAscii does it (the second byte of a two-byte
// character keeps its case), compared in place: a file of many lines is compared line by line at every write.
bool SameName(QByteArrayView a, QByteArrayView b)
{
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    if (a.size() != b.size())
        return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upper(a.at(i)) != upper(b.at(i)))
            return false;
        // Equal lead bytes: the second bytes must be equal as they are.
        if (IsLeadByte(a.at(i)) && ++i < a.size() && a.at(i) != b.at(i))
            return false;
    }
    return true;
}

bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

// One line of the file, as a place in its contents (which outlive it), and what it means.
struct Line {
    QByteArrayView bytes; // as in the file, line end included
    enum Kind { Other, Section, Entry } kind = Other;
    QByteArrayView name;   // section or key name, blanks trimmed
    qsizetype equals = -1; // index of '=' in bytes, for entries
    QByteArrayView value;  // entries: the value, blanks trimmed

    QByteArrayView WithoutLineFeed() const { return bytes.endsWith('\n') ? bytes.chopped(1) : bytes; }
    qsizetype End(const QByteArray &content) const { return bytes.data() - content.constData() + bytes.size(); }
};

QList<Line> SplitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype newline = content.indexOf('\n', start);
        const qsizetype end = newline < 0 ? content.size() : newline + 1;
        Line line;
        line.bytes = QByteArrayView(content).sliced(start, end - start);
        const QByteArrayView body = TrimBlanks(line.WithoutLineFeed());
        if (body.startsWith('[')) {
            line.kind = Line::Section;
            // A two-byte character may end in the byte of ']'.
            const int close = FindText(QByteArray::fromRawData(body.data(), body.size()), "]", 2);
            line.name = TrimBlanks(close == 0 ? body.sliced(1) : body.sliced(1, close - 2));
        } else if (!body.startsWith(';') && line.bytes.indexOf('=') > 0) {
            line.kind = Line::Entry;
            line.equals = line.bytes.indexOf('=');
            line.name = TrimBlanks(line.bytes.first(line.equals));
            line.value = TrimBlanks(line.WithoutLineFeed().sliced(line.equals + 1));
        }
        lines.append(line);
        start = end;
    }
    return lines;
}

// Index of the first header of section, or -1.
qsizetype FindSection(const QList<Line> &lines, const Text &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).kind == Line::Section && SameName(lines.at(i).name, section))
            return i;
    return -1;
}

// One past the last line of the section whose header is at index header.
qsizetype SectionEnd(const QList<Line> &lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && lines.at(i).kind != Line::Section)
        ++i;
    return i;
}

std::optional<qsizetype> FindEntry(const QList<Line> &lines, qsizetype header, const Text &key)
{
    const qsizetype end = SectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines.at(i).kind == Line::Entry && SameName(lines.at(i).name, key))
            return i;
    return std::nullopt;
}

Text StripQuotes(const Text &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Cuts to at most limit bytes without splitting a two-byte character.
Text CutToBytes(const Text &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype i = 0;
    while (i < limit) {
        const qsizetype step = IsLeadByte(text.at(i)) && i + 1 < text.size() ? 2 : 1;
        if (i + step > limit)
            break;
        i += step;
    }
    return text.left(i);
}

// The contents with insertion put in at byte index at.
QByteArray Inserted(const QByteArray &content, qsizetype at, const QByteArray &insertion)
{
    QByteArray result;
    result.reserve(content.size() + insertion.size());
    result.append(content.constData(), at);
    result.append(insertion);
    result.append(content.constData() + at, content.size() - at);
    return result;
}

} // namespace

Text ReadProfileText(const QByteArray &content, const Text &section, const Text &key, const Text &defaultText,
                     int bufferSize)
{
    if (bufferSize <= 0)
        return {};
    const QList<Line> lines = SplitLines(content);
    const qsizetype header = FindSection(lines, section);
    const std::optional<qsizetype> entry = header < 0 ? std::nullopt : FindEntry(lines, header, key);
    return CutToBytes(entry ? StripQuotes(lines.at(*entry).value.toByteArray()) : defaultText, bufferSize - 1);
}

QByteArray WriteProfileText(const QByteArray &content, const Text &section, const Text &key, const Text &value)
{
    const QList<Line> lines = SplitLines(content);
    const qsizetype header = FindSection(lines, section);
    if (header < 0) {
        QByteArray result = content;
        if (!content.isEmpty() && !content.endsWith('\n'))
            result += "\r\n";
        result += '[' + section + "]\r\n" + key + '=' + value + "\r\n";
        return result;
    }
    if (const std::optional<qsizetype> entry = FindEntry(lines, header, key)) {
        const Line &line = lines.at(*entry);
        if (SameBytes(line.value, value))
            return content;
        const qsizetype lineEnd = line.bytes.endsWith("\r\n") ? 2 : line.bytes.endsWith('\n') ? 1 : 0;
        const qsizetype valueStart = line.bytes.data() - content.constData() + line.equals + 1;
        const qsizetype valueEnd = line.End(content) - lineEnd;
        QByteArray result;
        result.reserve(content.size() + value.size());
        result.append(content.constData(), valueStart);
        result.append(value);
        result.append(content.constData() + valueEnd, content.size() - valueEnd);
        return result;
    }
    // After the last line of the section that is not blank, so blank lines before the next section stay there.
    qsizetype after = header;
    const qsizetype end = SectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (!TrimBlanks(lines.at(i).WithoutLineFeed()).isEmpty())
            after = i;
    const Line &last = lines.at(after);
    return Inserted(content, last.End(content),
                    (last.bytes.endsWith('\n') ? QByteArray() : QByteArray("\r\n")) + key + '=' + value + "\r\n");
}
