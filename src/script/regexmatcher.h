#pragma once

#include "net/text.h"

#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>

#include <limits>

// One regular expression run over one subject, then read out: match count, match and group texts (one-based),
// their byte positions in the subject, and the subject with its matches replaced. Each Execute replaces the
// previous result. The pattern language is that of the script component the program was written against:
// "." never matches a line feed, \w is ASCII, $1-style groups in replacements. Copies share the compiled
// expression and the match results.
class RegexMatcher {
public:
    RegexMatcher() = default;
    // A copy takes every match of the run at once, so that the two never share a half-walked search.
    RegexMatcher(const RegexMatcher &other);
    RegexMatcher &operator=(const RegexMatcher &other);
    RegexMatcher(RegexMatcher &&) = default;
    RegexMatcher &operator=(RegexMatcher &&) = default;

    // Runs pattern over subject. False only when the expression cannot be run (an invalid pattern); a run
    // without any match is true. quoteMarker: "#引号" in the pattern stands for a double quote.
    bool Execute(const Text &pattern, const Text &subject, bool caseSensitive = false, bool multiline = true,
                 bool global = true, bool quoteMarker = false);
    // The pattern of the last Execute as written; empty before any.
    Text GetPattern() const;
    // The subject with its matches (all when the run was global, else the first) replaced; $1..$99, $&, $`,
    // $' and $$ are understood. Empty after a failed Execute or before any.
    Text Replace(const Text &replacement) const;
    int MatchCount() const;
    // Match index (from 1); position, when given, receives its zero-based byte offset in the subject (-2 when it
    // cannot be found there). Out of range, 0 included, gives the empty text.
    Text MatchText(int index, int *position = nullptr) const;
    // Group group (from 1) of match match (from 1); position as for MatchText, searched from the match's start.
    Text SubMatchText(int match, int group, int *position = nullptr) const;
    // The number of groups of the first match; 0 when there was no match.
    int SubMatchCount() const;

    // Zero-based UTF-16 index of match index (from 1) in the subject, as the component reports it; -1 when out
    // of range.
    int FirstIndex(int index) const;

private:
    int BytePosition(int matchIndex, const QString &found) const;
    // Matches of a global run are found as far as they are asked for: the web request reads only the first.
    bool HasMatch(qsizetype index) const;
    void FindAllMatches() const { HasMatch(std::numeric_limits<qsizetype>::max()); }

    bool hasRegex = false;
    bool executed = false;
    Text pattern;
    QRegularExpression regex;
    mutable QList<QRegularExpressionMatch> matches;
    mutable QRegularExpressionMatchIterator pending;
    QString subject;  // the subject as the component holds it, UTF-16
    Text subjectText; // the same subject in the program's bytes, for the position search
};
