/*
 * Runs a QRegularExpression over a subject converted from the program's bytes to UTF-16 and gives
 * results back in those bytes. Execute compiles through a small per-thread cache. A global run
 * only stores an iterator, and HasMatch moves matches from it into the mutable match list as far
 * as an index needs, while FindAllMatches drains it. Byte positions come from searching the
 * matched text in the byte form of the subject, starting at the match's own byte offset.
 */
#include "script/regexmatcher.h"

#include "net/codepage.h"

#include <QRegularExpressionMatchIterator>

namespace {

// The web request compiles the same charset pattern on every call; a few compiled expressions per thread
// spare that work. QRegularExpression is implicitly shared, so handing out copies is cheap.
QRegularExpression CompiledExpression(const Text &pattern, QRegularExpression::PatternOptions options)
{
    struct Entry {
        Text pattern;
        QRegularExpression::PatternOptions options;
        QRegularExpression regex;
    };
    constexpr qsizetype cacheSize = 8;
    thread_local QList<Entry> cache;
    // A linear search over at most eight entries. A hit moves to the front, so the least recently
    // used entry ends up last and is the one dropped.
    for (qsizetype i = 0; i < cache.size(); ++i) {
        if (cache.at(i).options == options && cache.at(i).pattern == pattern) {
            if (i > 0)
                cache.move(i, 0);
            return cache.first().regex;
        }
    }
    QRegularExpression regex(AnsiToQString(pattern), options);
    // An invalid expression is cached and returned too, so Execute can see isValid fail without
    // compiling it again.
    if (regex.isValid())
        regex.optimize();
    cache.prepend({pattern, options, regex});
    if (cache.size() > cacheSize)
        cache.removeLast();
    return regex;
}

Text QuoteMarkersReplaced(Text pattern)
{
    // "#" is never the second byte of a two-byte character, so a plain byte replacement is safe here.
    return pattern.replace(Ansi("#引号"), Text("\""));
}

// The replacement text with $n, $nn, $&, $`, $' and $$ expanded for one match.
QString ExpandReplacement(const QString &replacement, const QRegularExpressionMatch &match, const QString &subject,
                          int groupCount)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // A "$" at the very end of the replacement is copied as is.
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            continue;
        }
        const QChar next = replacement.at(i + 1);
        if (next == u'$') {
            out += u'$';
            ++i;
        } else if (next == u'&') {
            out += match.captured(0);
            ++i;
        } else if (next == u'`') {
            out += subject.left(match.capturedStart(0));
            ++i;
        } else if (next == u'\'') {
            out += subject.mid(match.capturedEnd(0));
            ++i;
        } else if (next.isDigit() && next.unicode() < 128) {
            int group = next.digitValue();
            qsizetype used = 1;
            // Two digits when they name an existing group, as the script engines read it.
            if (i + 2 < replacement.size() && replacement.at(i + 2).unicode() < 128 &&
                replacement.at(i + 2).isDigit()) {
                const int twoDigits = group * 10 + replacement.at(i + 2).digitValue();
                // With 12 groups, "$12" takes group 12. With 3 groups, "$12" takes group 1
                // followed by a literal "2".
                if (twoDigits >= 1 && twoDigits <= groupCount) {
                    group = twoDigits;
                    used = 2;
                }
            }
            if (group >= 1 && group <= groupCount) {
                out += match.captured(group);
                i += used;
            } else {
                // "$0" or a group past the last gives the "$" alone; the next loop turn copies the
                // digit as text.
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

RegexMatcher::RegexMatcher(const RegexMatcher &other)
{
    *this = other;
}

RegexMatcher &RegexMatcher::operator=(const RegexMatcher &other)
{
    if (this != &other) {
        // other is const, but its list and iterator are mutable, so this fills other's list before
        // it is copied. The copy then reads only that list and needs no iterator.
        other.FindAllMatches();
        hasRegex = other.hasRegex;
        executed = other.executed;
        pattern = other.pattern;
        regex = other.regex;
        matches = other.matches;
        pending = QRegularExpressionMatchIterator();
        subject = other.subject;
        subjectText = other.subjectText;
    }
    return *this;
}

bool RegexMatcher::HasMatch(qsizetype index) const
{
    // index is one-based. For a non-global run pending is empty, so only the single stored match
    // counts.
    while (matches.size() < index && pending.hasNext())
        matches.append(pending.next());
    return index >= 1 && index <= matches.size();
}

bool RegexMatcher::Execute(const Text &newPattern, const Text &newSubject, bool caseSensitive, bool multiline,
                           bool global, bool quoteMarker)
{
    // The old results go first, so a failed Execute leaves no matches and executed stays false.
    // hasRegex is set anyway, so GetPattern returns even an invalid pattern.
    matches.clear();
    pending = QRegularExpressionMatchIterator();
    executed = false;
    hasRegex = true;
    pattern = quoteMarker ? QuoteMarkersReplaced(newPattern) : newPattern;
    // No DotMatchesEverythingOption: the component ignores its "Singleline" switch, so "." stops at a line feed.
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (multiline)
        options |= QRegularExpression::MultilineOption;
    regex = CompiledExpression(pattern, options);
    subjectText = newSubject;
    subject = AnsiToQString(newSubject);
    // The subject comes out of the code page converter, which yields only well-formed UTF-16.
    constexpr auto subjectChecked = QRegularExpression::DontCheckSubjectStringMatchOption;
    if (!regex.isValid())
        return false;
    if (global) {
        pending = regex.globalMatch(subject, 0, QRegularExpression::NormalMatch, subjectChecked);
    } else {
        QRegularExpressionMatch match = regex.match(subject, 0, QRegularExpression::NormalMatch, subjectChecked);
        if (match.hasMatch())
            matches.append(match);
    }
    executed = true;
    return true;
}

Text RegexMatcher::GetPattern() const
{
    return hasRegex ? pattern : Text();
}

Text RegexMatcher::Replace(const Text &replacement) const
{
    if (!executed)
        return {};
    const QString with = AnsiToQString(replacement);
    const int groupCount = regex.captureCount();
    FindAllMatches();
    QString out;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &match : matches) {
        // Copies the text between the previous match's end and this match's start. For "a1b2",
        // pattern "\d" and replacement "<$&>", the result is "a<1>b<2>".
        out += QStringView(subject).mid(copied, match.capturedStart(0) - copied);
        out += ExpandReplacement(with, match, subject, groupCount);
        copied = match.capturedEnd(0);
    }
    out += QStringView(subject).mid(copied);
    return QStringToAnsi(out);
}

int RegexMatcher::MatchCount() const
{
    FindAllMatches();
    return static_cast<int>(matches.size());
}

Text RegexMatcher::MatchText(int index, int *position) const
{
    if (!HasMatch(index)) {
        if (position != nullptr)
            *position = -2;
        return {};
    }
    // Matches are one-based for callers and zero-based in the list.
    const QString found = matches.at(index - 1).captured(0);
    if (position != nullptr)
        *position = BytePosition(index, found);
    return QStringToAnsi(found);
}

Text RegexMatcher::SubMatchText(int match, int group, int *position) const
{
    // A group that took no part in the match gives empty text, and its position is then the
    // match's own byte offset.
    if (!HasMatch(match) || group < 1 || group > regex.captureCount()) {
        if (position != nullptr)
            *position = -2;
        return {};
    }
    const QString found = matches.at(match - 1).captured(group);
    if (position != nullptr)
        *position = BytePosition(match, found);
    return QStringToAnsi(found);
}

int RegexMatcher::SubMatchCount() const
{
    return HasMatch(1) ? regex.captureCount() : 0;
}

int RegexMatcher::FirstIndex(int index) const
{
    if (!HasMatch(index))
        return -1;
    return static_cast<int>(matches.at(index - 1).capturedStart(0));
}

int RegexMatcher::BytePosition(int matchIndex, const QString &found) const
{
    // The search starts at the byte where the match itself starts: the UTF-16 index counts characters, and
    // starting from it as a byte position would land before the match and could find an earlier copy.
    const int start = static_cast<int>(QStringToAnsi(subject.left(FirstIndex(matchIndex))).size()) + 1;
    const Text needle = QStringToAnsi(found);
    if (needle.isEmpty())
        return start <= subjectText.size() + 1 ? start - 1 : -2;
    // When the run ignored case, both texts are upper-cased in ASCII before the search.
    const bool ignoreCase = regex.patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption);
    const int p = ignoreCase ? FindText(UpperAscii(subjectText), UpperAscii(needle), start)
                             : FindText(subjectText, needle, start);
    // FindText is one-based and gives 0 when nothing is found, which becomes -2; a found position
    // is made zero-based.
    return p == 0 ? -2 : p - 1;
}
