/*
 * Checks the code-page text helpers: marker searches that take the text before, after or between
 * markers; conversions between the code page, UTF-8, UTF-16 and QString; and splitting, trimming,
 * upper-casing and position searches. Each data function feeds rows to the slot of the same name,
 * which fetches them and compares one call's result. Many rows put a byte below 0x80 as the second
 * byte of a two-byte character, to show that searches step by whole characters and never match
 * from inside one. Positions from the find functions are 1-based, with 0 meaning no match.
 */
#include "net/codepage.h"
#include "net/markertext.h"

#include <QTest>

class TestMarkerText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows for TextBeforeMarker, which gives the text before the first marker. A missing marker
    // and a marker at the very start both give an empty text, so an empty result cannot tell the
    // two apart.
    void before_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("marker");
        QTest::addColumn<Text>("expected");
        // Only the text up to the first ": " is kept; everything after it, the cookie value
        // included, is dropped.
        QTest::newRow("header name") << Text("Set-Cookie: a=1; b") << Text(": ") << Text("Set-Cookie");
        QTest::newRow("no marker") << Text("abc") << Text(": ") << Text();
        QTest::newRow("marker first") << Text(": x") << Text(": ") << Text();
        // 0xB0 0x3D: the second byte of a two-byte character equals "=" and must not be found.
        QTest::newRow("trail byte") << Text("\xB0\x3D"
                                            "a=b")
                                    << Text("=")
                                    << Text("\xB0\x3D"
                                            "a");
    }
    void before()
    {
        QFETCH(Text, text);
        QFETCH(Text, marker);
        QFETCH(Text, expected);
        QCOMPARE(TextBeforeMarker(text, marker), expected);
    }

    // Rows for TextAfterMarker. The occurrence used is the last one with text after it: "k=v=w"
    // gives "w", while in "k=v=" the final "=" ends the text, so the earlier one is used.
    void after_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("marker");
        QTest::addColumn<Text>("expected");
        QTest::newRow("last occurrence") << Text("k=v=w") << Text("=") << Text("w");
        // The second "=" ends the text, so the split falls at the first one and "v=" keeps the
        // trailing marker.
        QTest::newRow("marker at end") << Text("k=v=") << Text("=") << Text("v=");
        // The only "=" is the last byte, so there is nothing after any occurrence and the result
        // is empty.
        QTest::newRow("only at end") << Text("k=") << Text("=") << Text();
        QTest::newRow("header value") << Text("Connection: keep-alive") << Text("Connection: ") << Text("keep-alive");
        QTest::newRow("empty text") << Text() << Text("=") << Text();
        // The 0x3D inside the two-byte character is not an "=", so the only marker is at byte 2
        // and the character after it comes back whole.
        QTest::newRow("trail byte") << Text("a=\xB0\x3D"
                                            "c")
                                    << Text("=")
                                    << Text("\xB0\x3D"
                                            "c");
    }
    void after()
    {
        QFETCH(Text, text);
        QFETCH(Text, marker);
        QFETCH(Text, expected);
        QCOMPARE(TextAfterMarker(text, marker), expected);
    }

    // Rows for TextBetween. The right marker is looked for only after the left one; the result is
    // empty when either is missing or when nothing lies between them.
    void between_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<Text>("left");
        QTest::addColumn<Text>("right");
        QTest::addColumn<Text>("expected");
        QTest::newRow("doc id") << Text("var docId = 'x1';") << Text("var docId = '") << Text("';") << Text("x1");
        // Both markers carry the same placeholder, which has to match the double quotes around u
        // for the expected result to be u.
        QTest::newRow("quote marker") << Text("<a href=\"u\">") << Ansi("href=#引号") << Ansi("#引号>") << Text("u");
        // "';" occurs only before the left marker, and nothing after it matches, so no text is
        // taken.
        QTest::newRow("right only before")
            << Text("';var docId = 'x1") << Text("var docId = '") << Text("';") << Text();
        QTest::newRow("no left") << Text("abc") << Text("x") << Text("c") << Text();
        // The markers are adjacent, so the text between them is empty.
        QTest::newRow("empty between") << Text("ab") << Text("a") << Text("b") << Text();
        // 0xB0 0x61 is one character whose second byte is "a", the left marker's first byte.
        QTest::newRow("marker byte inside a character") << Text("\xB0\x61"
                                                                "a=1;")
                                                        << Text("a=") << Text(";") << Text("1");
        // "a;" occurs as bytes only where the "a" is the second byte of the two-byte character, so
        // the right marker is not found and the result is empty.
        QTest::newRow("right marker byte inside a character")
            << Text("k=x\xB0\x61;") << Text("k=") << Text("a;") << Text();
    }
    void between()
    {
        QFETCH(Text, text);
        QFETCH(Text, left);
        QFETCH(Text, right);
        QFETCH(Text, expected);
        QCOMPARE(TextBetween(text, left, right), expected);
    }

    void conversions()
    {
        // AnsiToUtf16 writes little-endian UTF-16 with a two-byte zero terminator: "ab" becomes 61
        // 00 62 00 00 00, six bytes. An empty text gives an empty array, with no terminator.
        QCOMPARE(AnsiToUtf16("ab"), QByteArray("a\0b\0\0\0", 6));
        QCOMPARE(AnsiToUtf16(Text()), QByteArray());
        const QByteArray word = QStringLiteral("公告").toUtf8();
        QCOMPARE(Utf8ToAnsi(word), Text("\xB9\xAB\xB8\xE6"));
        QCOMPARE(Utf8ToAnsi(QByteArray()), Text());
        // A character outside the Basic Multilingual Plane, which the code page lacks, becomes a
        // single "?" between the letters around it.
        QCOMPARE(Utf8ToAnsi(QStringLiteral("a\U0001F600b").toUtf8()), Text("a?b"));
        // Conversion stops at the first zero byte, so "cd" is lost.
        QCOMPARE(Utf8ToAnsi(QByteArray("ab\0cd", 5)), Text("ab"));
        // e followed by a combining acute accent is precomposed, as the code page has the composed form.
        const QString decomposed = QStringLiteral("e\u0301");
        // Utf16ToAnsi takes raw UTF-16 bytes with no terminator: two code units, four bytes.
        QByteArray utf16(reinterpret_cast<const char *>(decomposed.utf16()), decomposed.size() * 2);
        QCOMPARE(Utf16ToAnsi(utf16), Text("\xA8\xA6"));
        // Code-page text with a space and an ASCII letter survives a round trip through UTF-16
        // unchanged.
        QCOMPARE(Utf16ToAnsi(AnsiToUtf16(Ansi("计时 a"))), Ansi("计时 a"));
        // A text ends at its first zero byte.
        QCOMPARE(AnsiToUtf16(QByteArray("a\0b", 3)), QByteArray("a\0\0\0", 4));
        // A leading zero ends the text at once, and an empty text gets no terminator, so the
        // result is empty rather than two zero bytes.
        QCOMPARE(AnsiToUtf16(QByteArray("\0b", 2)), QByteArray());
        // Only base-plus-mark sequences are composed: a compatibility ideograph keeps its own code, which the
        // code page holds apart from the unified ideograph it would fold into.
        const QString compatibility = QStringLiteral("\uFA0C");
        QByteArray compatibilityBytes(reinterpret_cast<const char *>(compatibility.utf16()), 2);
        QCOMPARE(Utf16ToAnsi(compatibilityBytes), Text("\xFE\x40"));
        QCOMPARE(QStringToAnsi(QStringLiteral("\u5140")), Text("\xD8\xA3"));
        // Microsoft's table: 0x80 is the euro sign.
        QCOMPARE(AnsiToQString("\x80"), QStringLiteral("\u20AC"));
        // On decoding, a second byte below 0x80 still forms one character with its lead byte.
        QCOMPARE(AnsiToQString("\xB0\x61"), QStringLiteral("\u766E"));
    }

    void textServices()
    {
        // SplitText keeps empty pieces between separators but drops a trailing one: "a,,b," gives
        // three pieces, and an empty text gives none.
        QCOMPARE(SplitText("a,,b,", ","), (QList<Text>{"a", "", "b"}));
        QCOMPARE(SplitText("", ","), QList<Text>{});
        // Both the two-byte \xA1\xA1 character and ASCII spaces are stripped from each end; the
        // space inside stays.
        QCOMPARE(TrimText(Text("\xA1\xA1 a b \xA1\xA1")), Text("a b"));
        // Only ASCII letters that stand alone change: the 0x61 that is the second byte of \xB0\x61
        // stays lowercase.
        QCOMPARE(UpperAscii(Text("ab\xB0\x61z")), Text("AB\xB0\x61Z"));
        // Start and result are both 1-based: starting at 3 in "abcabc" skips the "bc" at 2 and
        // finds the one at 5.
        QCOMPARE(FindText("abcabc", "bc", 3), 5);
        // Runs of high bytes pair up from the last byte below 0x80; a match never starts on a second byte.
        QCOMPARE(FindText(Text("\xB0\xA1\xB0\xA1"), Text("\xA1\xB0")), 0);
        // No byte below 0x80 comes before the run, so bytes 1 and 2 pair up and byte 3 stands as a
        // lead byte; a start at 2, a second byte, gives 3.
        QCOMPARE(FindText(Text("\xA1\xA1\xA1"), Text("\xA1"), 2), 3);
        // Byte 3 is the second byte of \xB0\x61, so the next "a" that counts is at 4.
        QCOMPARE(FindText(Text("a\xB0\x61\x61"), Text("a"), 2), 4);
        QCOMPARE(FindText(Text("\xB0\x61\xB0\x61"), Text("\x61\xB0")), 0);
        // A start past the last byte finds nothing and gives 0.
        QCOMPARE(FindText("abc", "c", 4), 0);
        // ASCII letters match regardless of case, so "COOKIE:" at 2 matches "cookie:".
        QCOMPARE(FindTextIgnoringCase("xCOOKIE: a", "cookie:"), 2);
        QCOMPARE(FindTextIgnoringCase(Text("\xB0\x61"
                                           "A"),
                                      "a"),
                 3);
        // The two-byte character is compared byte for byte while "A" folds to "a", so the match
        // starts at 2.
        QCOMPARE(FindTextIgnoringCase(Ansi("x中a"), Ansi("中A")), 2);
        // The "b" lies at 2, before the start at 3, so nothing is found.
        QCOMPARE(FindTextIgnoringCase("abc", "B", 3), 0);
    }
};

QTEST_APPLESS_MAIN(TestMarkerText)
#include "test_markertext.moc"
