#include "settings/profiletext.h"

#include <QList>

#include <optional>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

Text TrimBlanks(const Text &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && (IsBlank(text.at(end - 1)) || text.at(end - 1) == '\r'))
        --end;
    return text.mid(begin, end - begin);
}

bool SameName(const Text &a, const Text &b)
{
    return UpperAscii(TrimBlanks(a)) == UpperAscii(TrimBlanks(b));
}

// One line of the file: its bytes with the line end, and what it means.
struct Line {
    QByteArray bytes; // as in the file, line end included
    enum Kind { Other, Section, Entry } kind = Other;
    Text name;             // section or key name, blanks trimmed
    qsizetype equals = -1; // index of '=' in bytes, for entries
    Text value;            // entries: the value, blanks trimmed
};

QList<Line> SplitLines(const QByteArray &content)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype newline = content.indexOf('\n', start);
        const qsizetype end = newline < 0 ? content.size() : newline + 1;
        Line line;
        line.bytes = content.mid(start, end - start);
        const Text body = TrimBlanks(line.bytes.endsWith('\n') ? line.bytes.chopped(1) : line.bytes);
        if (body.startsWith('[')) {
            line.kind = Line::Section;
            // A two-byte character may end in the byte of ']'.
            const int close = FindText(body, "]", 2);
            line.name = TrimBlanks(close == 0 ? body.mid(1) : body.mid(1, close - 2));
        } else if (!body.startsWith(';') && line.bytes.indexOf('=') > 0) {
            line.kind = Line::Entry;
            line.equals = line.bytes.indexOf('=');
            line.name = TrimBlanks(line.bytes.left(line.equals));
            line.value = TrimBlanks(line.bytes.mid(line.equals + 1).chopped(line.bytes.endsWith('\n') ? 1 : 0));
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

QByteArray Join(const QList<Line> &lines)
{
    QByteArray content;
    for (const Line &line : lines)
        content += line.bytes;
    return content;
}

Line NewLine(const QByteArray &bytes)
{
    Line line;
    line.bytes = bytes + "\r\n";
    return line;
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
    return CutToBytes(entry ? StripQuotes(lines.at(*entry).value) : defaultText, bufferSize - 1);
}

QByteArray WriteProfileText(const QByteArray &content, const Text &section, const Text &key, const Text &value)
{
    QList<Line> lines = SplitLines(content);
    const qsizetype header = FindSection(lines, section);
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().bytes.endsWith('\n'))
            lines.last().bytes += "\r\n";
        lines.append(NewLine('[' + section + ']'));
        lines.append(NewLine(key + '=' + value));
        return Join(lines);
    }
    if (const std::optional<qsizetype> entry = FindEntry(lines, header, key)) {
        Line &line = lines[*entry];
        if (line.value == value)
            return content;
        const qsizetype lineEnd = line.bytes.endsWith("\r\n") ? 2 : line.bytes.endsWith('\n') ? 1 : 0;
        line.bytes = line.bytes.left(line.equals + 1) + value + line.bytes.right(lineEnd);
        return Join(lines);
    }
    // After the last line of the section that is not blank, so blank lines before the next section stay there.
    qsizetype after = header;
    const qsizetype end = SectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (!TrimBlanks(lines.at(i).bytes.endsWith('\n') ? lines.at(i).bytes.chopped(1) : lines.at(i).bytes).isEmpty())
            after = i;
    if (!lines.at(after).bytes.endsWith('\n'))
        lines[after].bytes += "\r\n";
    lines.insert(after + 1, NewLine(key + '=' + value));
    return Join(lines);
}
