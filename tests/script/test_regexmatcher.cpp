/*
 * Exercises RegexMatcher, which compiles a pattern, runs it over a code-page subject in Execute
 * and keeps the matches for MatchCount, MatchText, SubMatchText, FirstIndex and Replace to read.
 * Matches and groups are numbered from 1, and indices out of range read as empty text. Execute
 * returns false for a pattern that does not compile but true when nothing matches, and a failed
 * run clears the previous results. Positions passed back are byte offsets into the subject, while
 * FirstIndex counts UTF-16 units.
 */
#include "script/regexmatcher.h"

#include <QTest>

namespace {
// Lazily spans from "<meta" to "charset=", allows one optional non-word character such as a quote,
// and captures the following run of word characters and hyphens as group 1.
const Text theCharsetPattern("<meta.+?charset=[^\\w]?([-\\w]+)");
}

class TestRegexMatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beforeAnyRun()
    {
        const RegexMatcher matcher;
        QCOMPARE(matcher.MatchCount(), 0);
        QCOMPARE(matcher.SubMatchCount(), 0);
        QCOMPARE(matcher.MatchText(1), Text());
        QCOMPARE(matcher.SubMatchText(1, 1), Text());
        QCOMPARE(matcher.Replace("x"), Text());
        QCOMPARE(matcher.GetPattern(), Text());
    }

    void noMatchIsSuccess()
    {
        RegexMatcher matcher;
        QVERIFY(matcher.Execute("q+", "abc"));
        QCOMPARE(matcher.MatchCount(), 0);
        QCOMPARE(matcher.MatchText(1), Text());
        QCOMPARE(matcher.SubMatchCount(), 0);
        // After a run with no match, Replace returns the subject unchanged.
        QCOMPARE(matcher.Replace("x"), Text("abc"));
    }

    void invalidPattern()
    {
        RegexMatcher matcher;
        QVERIFY(matcher.Execute("(a", "aaa") == false);
        QCOMPARE(matcher.MatchCount(), 0);
        // After a compile failure Replace returns empty text, not the subject.
        QCOMPARE(matcher.Replace("x"), Text());
        // A failed run forgets the previous one.
        QVERIFY(matcher.Execute("a", "aaa"));
        // Global matching is the default, so "a" over "aaa" counts 3.
        QCOMPARE(matcher.MatchCount(), 3);
        QVERIFY(!matcher.Execute("[", "aaa"));
        QCOMPARE(matcher.MatchText(1), Text());
    }

    void options_data()
    {
        QTest::addColumn<Text>("pattern");
        QTest::addColumn<Text>("subject");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("multiline");
        QTest::addColumn<bool>("global");
        QTest::addColumn<int>("count");
        QTest::addColumn<Text>("first");
        QTest::newRow("case ignored by default")
            << Text("abc") << Text("xABCx") << false << true << true << 1 << Text("ABC");
        QTest::newRow("case sensitive") << Text("abc") << Text("xABCx") << true << true << true << 0 << Text();
        QTest::newRow("global counts every match")
            << Text("a\\d") << Text("a1 a2 a3") << false << true << true << 3 << Text("a1");
        QTest::newRow("not global") << Text("a\\d") << Text("a1 a2 a3") << false << true << false << 1 << Text("a1");
        QTest::newRow("multiline anchors") << Text("^b") << Text("a\nb") << false << true << true << 1 << Text("b");
        // Without multiline, "^" anchors only at the start of the subject, so the "b" after the
        // line feed is not found.
        QTest::newRow("single line anchors") << Text("^b") << Text("a\nb") << false << false << true << 0 << Text();
        // "Singleline" is written but has no effect: "." stops at a line feed.
        QTest::newRow("dot and line feed") << Text("a.b") << Text("a\nb") << false << true << true << 0 << Text();
        // "\w" covers ASCII word characters only, so the two-byte characters are skipped and the
        // single match is "ab".
        QTest::newRow("word class is ASCII")
            << Text("\\w+") << Ansi("中文ab") << false << true << true << 1 << Text("ab");
    }
    void options()
    {
        QFETCH(Text, pattern);
        QFETCH(Text, subject);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, multiline);
        QFETCH(bool, global);
        QFETCH(int, count);
        QFETCH(Text, first);
        RegexMatcher matcher;
        QVERIFY(matcher.Execute(pattern, subject, caseSensitive, multiline, global));
        QCOMPARE(matcher.MatchCount(), count);
        QCOMPARE(matcher.MatchText(1), first);
    }

    void quoteMarker()
    {
        RegexMatcher matcher;
        const Text pattern = Ansi("href=#引号([^#引号]+)");
        // With the sixth argument true, each "#引号" marker in the pattern becomes a double quote
        // before compiling, as GetPattern shows.
        QVERIFY(matcher.Execute(pattern, "<a href=\"u\">", false, true, true, true));
        QCOMPARE(matcher.SubMatchText(1, 1), Text("u"));
        QCOMPARE(matcher.GetPattern(), Text("href=\"([^\"]+)"));
        // With it false the marker stays literal: it matches its own text and not the double quote
        // after the second "x".
        QVERIFY(matcher.Execute(Ansi("x#引号"), Ansi("x#引号 x\""), false, true, true, false));
        QCOMPARE(matcher.MatchCount(), 1);
        QCOMPARE(matcher.MatchText(1), Ansi("x#引号"));
    }

    void indicesAndPositions()
    {
        RegexMatcher matcher;
        QVERIFY(matcher.Execute("(\\d)(x)?", "a1 b2x"));
        // MatchText(0) and an index past MatchCount both give empty text; SubMatchText takes the
        // match number first, then the group.
        QCOMPARE(matcher.MatchText(0), Text());
        QCOMPARE(matcher.MatchText(3), Text());
        QCOMPARE(matcher.SubMatchText(0, 1), Text());
        QCOMPARE(matcher.SubMatchText(1, 3), Text());
        QCOMPARE(matcher.SubMatchText(2, 2), Text("x"));
        QCOMPARE(matcher.SubMatchText(1, 2), Text()); // group that took no part
        QCOMPARE(matcher.SubMatchCount(), 2);
        int position = -1;
        QCOMPARE(matcher.MatchText(2, &position), Text("2x"));
        // Match 2 of "a1 b2x" starts at byte 4: a, 1, space and b take bytes 0 to 3.
        QCOMPARE(position, 4);
        QCOMPARE(matcher.SubMatchText(2, 2, &position), Text("x"));
        QCOMPARE(position, 5);
        QCOMPARE(matcher.FirstIndex(2), 4);

        QVERIFY(matcher.Execute("abc", "xABCx"));
        QCOMPARE(matcher.MatchText(1, &position), Text("ABC"));
        QCOMPARE(position, 1);

        // The second "a" of "aa" lies at byte 1, not where the first copy of its text starts.
        QVERIFY(matcher.Execute("a", "aa"));
        QCOMPARE(matcher.MatchText(2, &position), Text("a"));
        QCOMPARE(position, 1);

        // Two-byte characters before the match: UTF-16 index and byte offset differ.
        QVERIFY(matcher.Execute("b+", Ansi("中文b中bb")));
        QCOMPARE(matcher.FirstIndex(2), 4);
        QCOMPARE(matcher.MatchText(2, &position), Text("bb"));
        // The three two-byte characters and the single "b" before "bb" count 4 UTF-16 units but 7
        // bytes.
        QCOMPARE(position, 7);
        // A group's text is searched from its match's start, case ignored as the expression ignores it.
        QVERIFY(matcher.Execute("x(B)", Ansi("中xb")));
        QCOMPARE(matcher.SubMatchText(1, 1, &position), Text("b"));
        // The group's "b" is found at byte 3, after the two bytes of "中" and the "x".
        QCOMPARE(position, 3);
    }

    void replace()
    {
        RegexMatcher matcher;
        QVERIFY(matcher.Execute("(\\w)=(\\d)", "a=1, b=2"));
        // $1 and $2 insert groups, and with global matching every match is replaced.
        QCOMPARE(matcher.Replace("$2:$1"), Text("1:a, 2:b"));
        QCOMPARE(matcher.Replace("[$&]$$"), Text("[a=1]$, [b=2]$"));
        // A missing group such as $3, and $0, are copied as literal text.
        QCOMPARE(matcher.Replace("$3$0"), Text("$3$0, $3$0"));
        QVERIFY(matcher.Execute("(\\w)=(\\d)", "a=1, b=2", false, true, false));
        // Without global only the first match is replaced.
        QCOMPARE(matcher.Replace("-"), Text("-, b=2"));
        QVERIFY(matcher.Execute("b", Ansi("中b文")));
        QCOMPARE(matcher.Replace(Ansi("乙")), Ansi("中乙文"));
    }

    void charsetPattern_data()
    {
        QTest::addColumn<Text>("page");
        QTest::addColumn<Text>("charset");
        QTest::newRow("gb2312") << Text(
                                       "<html><META http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">")
                                << Text("gb2312");
        QTest::newRow("html5") << Text("<head>\n<meta charset=\"UTF-8\">") << Text("UTF-8");
        QTest::newRow("no tag") << Text("{\"charset\":\"utf-8\"}") << Text();
        // A line feed between "<meta" and "charset" stops ".+?", so no charset is found.
        QTest::newRow("tag broken by a line feed") << Text("<meta\ncharset=big5>") << Text();
    }
    void charsetPattern()
    {
        QFETCH(Text, page);
        QFETCH(Text, charset);
        RegexMatcher matcher;
        QVERIFY(matcher.Execute(theCharsetPattern, page));
        QCOMPARE(matcher.SubMatchText(1, 1), charset);
    }

    void copiesShareResults()
    {
        RegexMatcher matcher;
        QVERIFY(matcher.Execute("a(b)", "ab ab"));
        const RegexMatcher copy = matcher;
        QVERIFY(matcher.Execute("z", "ab"));
        // The copy keeps the two matches of the earlier run even after the original runs again and
        // finds none.
        QCOMPARE(copy.MatchCount(), 2);
        QCOMPARE(copy.SubMatchText(2, 1), Text("b"));
        QCOMPARE(matcher.MatchCount(), 0);
    }
};

QTEST_APPLESS_MAIN(TestRegexMatcher)
#include "test_regexmatcher.moc"
