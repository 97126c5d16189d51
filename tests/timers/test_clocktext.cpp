/*
 * Data-driven Qt tests for the timer text helpers: ClockText for dates and times,
 * DurationFromText, FoldFullWidth for full-width forms, and NumberFromText and NumberToText for
 * numbers. Each `_data` slot builds named rows of input and expected result. The slot of the same
 * name then fetches one row per run and compares the helper's result with it.
 */
#include "timers/clocktext.h"
#include "timers/timeconvert.h"

#include <QTest>

#include <climits>

class TestClockText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clock_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("expected");
        const QDate march(2020, 3, 1);
        // Zero parts at the end are dropped: 8:05:00 shows no seconds, 8:00:00 shows only the
        // hour, and midnight leaves the date alone.
        QTest::newRow("seconds zero") << QDateTime(march, QTime(8, 5, 0)) << QStringLiteral("2020年3月1日8时5分");
        QTest::newRow("full hour") << QDateTime(march, QTime(8, 0, 0)) << QStringLiteral("2020年3月1日8时");
        QTest::newRow("midnight") << QDateTime(march, QTime(0, 0, 0)) << QStringLiteral("2020年3月1日");
        QTest::newRow("all parts") << QDateTime(march, QTime(8, 5, 7)) << QStringLiteral("2020年3月1日8时5分7秒");
        // A zero hour or minute is still written when a later part is not zero.
        QTest::newRow("zero hour, seconds")
            << QDateTime(QDate(2021, 12, 25), QTime(0, 0, 9)) << QStringLiteral("2021年12月25日0时0分9秒");
        QTest::newRow("zero hour, minutes")
            << QDateTime(QDate(2021, 11, 30), QTime(0, 30, 0)) << QStringLiteral("2021年11月30日0时30分");
        QTest::newRow("evening") << QDateTime(QDate(1999, 10, 10), QTime(23, 59, 59))
                                 << QStringLiteral("1999年10月10日23时59分59秒");
    }
    void clock()
    {
        QFETCH(QDateTime, local);
        QFETCH(QString, expected);
        // The expected text is converted with QStringToAnsi, so both sides are compared as bytes
        // in the program's text encoding.
        QCOMPARE(ClockText(local), QStringToAnsi(expected));
    }

    void duration_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<int>("expected");
        // Leading white space is skipped, including the full-width space, and full-width digits
        // and signs count as ASCII ones.
        QTest::newRow("leading space") << Text(" 10") << 10;
        QTest::newRow("leading tab and newline") << Text("\t\n10") << 10;
        QTest::newRow("trailing letters") << Text("10abc") << 10;
        QTest::newRow("full-width digits") << Ansi("１０") << 10;
        QTest::newRow("full-width space and sign") << Ansi("　－７") << -7;
        QTest::newRow("mixed widths") << Ansi("1０s") << 10;
        // Reading stops at the first character that is not a digit, so "1.5" gives 1 and "1 0"
        // gives 1.
        QTest::newRow("fraction") << Text("1.5") << 1;
        QTest::newRow("negative") << Text("-3") << -3;
        QTest::newRow("plus") << Text("+4") << 4;
        QTest::newRow("letters") << Text("abc") << 0;
        QTest::newRow("empty") << Text() << 0;
        QTest::newRow("sign only") << Text("-") << 0;
        QTest::newRow("space inside") << Text("1 0") << 1;
        // A two-byte character that is not a full-width form ends reading before any digit, so the
        // result is 0.
        QTest::newRow("other two-byte first") << Ansi("约10") << 0;
        // Values beyond the int range are clamped to INT_MAX or INT_MIN instead of wrapping.
        QTest::newRow("too large") << Text("99999999999999999999") << INT_MAX;
        QTest::newRow("too small") << Text("-99999999999999999999") << INT_MIN;
        // INT_MIN itself fits in an int, so it must come back exactly and not as a clamped value.
        QTest::newRow("lowest") << Text("-2147483648") << INT_MIN;
    }
    void duration()
    {
        QFETCH(Text, text);
        QFETCH(int, expected);
        QCOMPARE(DurationFromText(text), expected);
    }

    void fold()
    {
        // Full-width letters, digits, punctuation and the ideographic space fold to ASCII, while
        // other two-byte characters such as 中 stay as they are.
        QCOMPARE(FoldFullWidth(Ansi("ＡＢｃ１！　中")), Text("ABc1! ") + Ansi("中"));
        // A3 as the second byte of another character is not the start of a full-width form.
        const Text trailA3("\xB0\xA3\xA3\xB1");
        // Read a character at a time, B0 A3 is one character and A3 B1 is the full-width "1". The
        // literal is split so the escape \xA3 does not take in the hex digit 1.
        QCOMPARE(FoldFullWidth(trailA3), Text("\xB0\xA3"
                                              "1"));
        // A lone lead byte at the end stays.
        QCOMPARE(FoldFullWidth(Text("1\xA3")), Text("1\xA3"));
    }

    void numberFromText_data()
    {
        QTest::addColumn<Text>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << Text("90") << 90.0;
        QTest::newRow("fraction") << Text("1.50") << 1.5;
        QTest::newRow("point first") << Text(".5") << 0.5;
        QTest::newRow("point last") << Text("2.") << 2.0;
        QTest::newRow("exponent") << Text("1.157407407407e-005") << 1.157407407407e-5;
        // An exponent marker with no digits after it is left unread, so "3e" and "3e+x" both give
        // 3.
        QTest::newRow("exponent without digits") << Text("3e") << 3.0;
        QTest::newRow("exponent sign without digits") << Text("3e+x") << 3.0;
        QTest::newRow("white space and sign") << Text(" \t-2.5") << -2.5;
        QTest::newRow("full-width") << Ansi("１．５") << 1.5;
        QTest::newRow("trailing junk") << Text("12abc") << 12.0;
        QTest::newRow("letters") << Text("abc") << 0.0;
        QTest::newRow("point only") << Text(".") << 0.0;
        QTest::newRow("minus only") << Text("-") << 0.0;
        // Infinity words and hexadecimal prefixes are not accepted, so these rows give 0.
        QTest::newRow("inf is no number") << Text("inf") << 0.0;
        QTest::newRow("hex is no number") << Text("0x10") << 0.0;
        QTest::newRow("empty") << Text() << 0.0;
        QTest::newRow("underflow") << Text("1e-999") << 0.0;
        // The mantissa 1e-7 with exponent -400 underflows to 0.
        QTest::newRow("tiny zeros") << Text("0.0000001e-400") << 0.0;
        QTest::newRow("overflow") << Text("1e999") << std::numeric_limits<double>::infinity();
        QTest::newRow("negative overflow") << Text("-5e400") << -std::numeric_limits<double>::infinity();
        // A zero mantissa stays 0 however large its exponent, instead of overflowing to infinity.
        QTest::newRow("zero huge exponent") << Text("0e99999") << 0.0;
    }
    void numberFromText()
    {
        QFETCH(Text, text);
        QFETCH(double, expected);
        QCOMPARE(NumberFromText(text), expected);
    }

    void numberToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<Text>("expected");
        // Output has at most thirteen significant digits with trailing zeros dropped, and an
        // exponent carries a sign and at least three digits; for example 1/86400 becomes
        // 1.157407407407e-005.
        QTest::newRow("whole") << 1440.0 << Text("1440");
        QTest::newRow("fraction") << 1.5 << Text("1.5");
        QTest::newRow("thirteen digits") << 1.0 / 60 << Text("0.01666666666667");
        QTest::newRow("small exponent") << 1.0 / 86400 << Text("1.157407407407e-005");
        QTest::newRow("large exponent") << 8.64e20 << Text("8.64e+020");
        QTest::newRow("three-digit exponent") << 1e300 << Text("1e+300");
        QTest::newRow("negative") << -0.25 << Text("-0.25");
        QTest::newRow("zero") << 0.0 << Text("0");
    }
    void numberToText()
    {
        QFETCH(double, value);
        QFETCH(Text, expected);
        QCOMPARE(NumberToText(value), expected);
    }
};

// Runs the test object under a non-GUI application object.
QTEST_GUILESS_MAIN(TestClockText)
#include "test_clocktext.moc"
