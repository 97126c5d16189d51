/*
 * Table-driven tests for the header and cookie text helpers, in which each _data slot feeds rows
 * to the test slot of the same name. The rows pin down edge cases: header name capitalisation and
 * dropped lines, case-sensitive value lookup, cookie merging that rewrites both of its arguments,
 * and duplicate-dropping joins.
 */
#include "net/headertext.h"

#include <QTest>

class TestHeaderText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Capitalises the first letter of each dash-separated piece of the name and leaves the other
    // letters alone. Lines without a colon and the final line break are dropped; e.g.
    // "x-requested-with" becomes "X-Requested-With".
    void normalize_data()
    {
        QTest::addColumn<Text>("block");
        QTest::addColumn<Text>("expected");
        QTest::newRow("names capitalised, no final line break")
            << Text("accept: a\r\nx-requested-with: y\r\n") << Text("Accept: a\r\nX-Requested-With: y");
        QTest::newRow("only first letters change") << Text("content-TYPE: x") << Text("Content-TYPE: x");
        QTest::newRow("lines without colon dropped") << Text("nocolon\r\n\r\nhost: h") << Text("Host: h");
        QTest::newRow("empty block") << Text() << Text();
        QTest::newRow("name ending in a dash") << Text("x-: v") << Text("X-: v");
        QTest::newRow("empty pieces") << Text("a--b: v") << Text("A--B: v");
        QTest::newRow("value keeps its case") << Text("cookie: a=b-c") << Text("Cookie: a=b-c");
        // A name that starts with a two-byte character whose second byte is a letter keeps that byte.
        QTest::newRow("two-byte name") << Text("\xB0\x61-b: v") << Text("\xB0\x61-B: v");
    }
    void normalize()
    {
        QFETCH(Text, block);
        QFETCH(Text, expected);
        QCOMPARE(NormalizeHeaderNames(block), expected);
    }

    // Lookup is case-sensitive and needs ": " after the name. The value stops at the line end, so
    // "keep-alive" comes back without "\r\n".
    void headerValue_data()
    {
        QTest::addColumn<Text>("block");
        QTest::addColumn<Text>("name");
        QTest::addColumn<Text>("expected");
        QTest::newRow("found") << Text("Host: h\r\nConnection: keep-alive\r\n") << Text("Connection")
                               << Text("keep-alive");
        QTest::newRow("case differs") << Text("connection: keep-alive") << Text("Connection") << Text();
        QTest::newRow("no space") << Text("Connection:keep-alive") << Text("Connection") << Text();
        QTest::newRow("absent") << Text("Host: h") << Text("Connection") << Text();
        // The first line that starts with the name is taken, even a longer name.
        QTest::newRow("longer name first")
            << Text("Connection-Extra: 1\r\nConnection: close") << Text("Connection") << Text();
    }
    void headerValue()
    {
        QFETCH(Text, block);
        QFETCH(Text, name);
        QFETCH(Text, expected);
        QCOMPARE(GetHeaderValue(block, name), expected);
    }

    // Received items come first, then sent items whose name received lacks, keeping only the first
    // sent item of each name; "=deleted" items leave the result. The merge also rewrites received,
    // which receivedAfter checks.
    void merge_data()
    {
        QTest::addColumn<Text>("sent");
        QTest::addColumn<Text>("received");
        QTest::addColumn<Text>("expected");
        QTest::addColumn<Text>("receivedAfter");
        // Trace: received "b=3" comes first, sent "a=1" is kept, and sent "b=2" is dropped because
        // b is present, giving "b=3; a=1".
        QTest::newRow("received wins, first") << Text("a=1; b=2") << Text("b=3") << Text("b=3; a=1") << Text("b=3");
        QTest::newRow("deleted") << Text("a=1") << Text("a=deleted") << Text() << Text("a=deleted");
        QTest::newRow("first sent of a name") << Text("a=1; a=2") << Text() << Text("a=1") << Text();
        // Received loses its leading space but keeps its trailing separator, while the result
        // keeps neither.
        QTest::newRow("trailing semicolons") << Text("a=1;") << Text(" c=3; ") << Text("c=3; a=1") << Text("c=3; ");
        QTest::newRow("exact repeats dropped")
            << Text("x=1") << Text("y=2; y=2") << Text("y=2; x=1") << Text("y=2; y=2");
        QTest::newRow("different values kept")
            << Text("x=1") << Text("y=2; y=3") << Text("y=2; y=3; x=1") << Text("y=2; y=3");
        QTest::newRow("names trimmed") << Text("a =1") << Text("a=2") << Text("a=2") << Text("a=2");
        QTest::newRow("both empty") << Text() << Text() << Text() << Text();
        QTest::newRow("later sent items of a present name")
            << Text("a=1; b=9; a=3; c=4") << Text("b=2") << Text("b=2; a=1; c=4") << Text("b=2");
        // Repeats of "a=1" collapse within and across both lists, but the empty item stays.
        QTest::newRow("empty items and repeats across both lists")
            << Text("x=1; a=1") << Text("a=1; ; a=1") << Text("a=1; ; x=1") << Text("a=1; ; a=1");
    }
    void merge()
    {
        QFETCH(Text, sent);
        QFETCH(Text, received);
        QFETCH(Text, expected);
        QFETCH(Text, receivedAfter);
        // sent is taken by reference and must hold the result afterwards.
        QCOMPARE(MergeCookies(sent, received), expected);
        QCOMPARE(sent, expected);
        QCOMPARE(received, receivedAfter);
    }

    void smallHelpers()
    {
        // UniqueJoin drops repeated and empty pieces. CookieName takes the trimmed text before the
        // first '=', or the whole text when there is none.
        QCOMPARE(UniqueJoin("a; b; a", "; "), Text("a; b"));
        QCOMPARE(UniqueJoin("a; b; ", "; "), Text("a; b"));
        QCOMPARE(UniqueJoin("", "; "), Text());
        QCOMPARE(CookieName(" sid = x=y"), Text("sid"));
        QCOMPARE(CookieName("flag"), Text("flag"));
        QCOMPARE(CookieName(Text("\xA1\xA1k=v")), Text("k"));
    }
};

// Runs without creating any application object.
QTEST_APPLESS_MAIN(TestHeaderText)
#include "test_headertext.moc"
