/*
 * Tests the verification-code helpers. RandomText picks characters from pools chosen by a bit
 * mask, and TimestampRandom returns values within inclusive bounds. DrawNewCode sends one clear, a
 * number of arcs and one write to any Canvas, and CodeCanvas turns those calls into a picture.
 * RecordingCanvas captures DrawNewCode's call order without pixels, while the pixel tests count
 * non-background pixels inside rectangles of CodeCanvas's image.
 */
#include "verify/canvas.h"
#include "verify/codecanvas.h"
#include "verify/drawnewcode.h"
#include "verify/randomtext.h"

#include <QSet>
#include <QTest>

namespace {

// Records the drawing operations in order.
class RecordingCanvas : public Canvas {
public:
    // One recorded call: values holds Arc's eight coordinates in argument order and is empty
    // otherwise, and text is set only for a WriteLine.
    struct Operation {
        char kind; // 'c'lear, 'a'rc, 'w'rite
        QList<int> values;
        Text text;
    };
    QList<Operation> operations;

    void Clear() override { operations.append({'c', {}, {}}); }
    // The coordinates stay as x, y pairs, so even indices are x values and odd ones are y values,
    // which the bounds check on arcs relies on.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override
    {
        operations.append({'a', {x1, y1, x2, y2, x3, y3, x4, y4}, {}});
    }
    void WriteLine(const Text &text) override { operations.append({'w', {}, text}); }
};

// Counts pixels in area that differ from the canvas background. The loops run to bottom() and
// right() inclusive, so QRect(x, y, w, h) covers exactly w by h pixels; zero means nothing was
// drawn there.
int CountInk(const QImage &image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != CodeCanvas::background)
                ++count;
    return count;
}

} // namespace

class TestVerificationCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows give the mask's meaning: 1 selects digits, 2 lower case, 4 upper case and 8
    // punctuation. A mask with none of these bits, such as 0 or 16, falls back to digits alone.
    void randomTextDrawsFromTheSelectedPools_data()
    {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QByteArray>("pool");
        const QByteArray digits = "0123456789";
        const QByteArray lower = "abcdefghijklmnopqrstuvwxyz";
        const QByteArray upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // Every printable ASCII character that is neither letter nor digit, space included. That
        // makes 33 characters, so the four pools together hold 10 + 26 + 26 + 33 = 95.
        const QByteArray punctuation = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
        QTest::newRow("0: digits") << 0 << digits;
        QTest::newRow("1: digits") << 1 << digits;
        QTest::newRow("2: lower case") << 2 << lower;
        QTest::newRow("6: letters") << 6 << lower + upper;
        QTest::newRow("8: punctuation") << 8 << punctuation;
        QTest::newRow("15: all 95") << 15 << digits + lower + upper + punctuation;
        QTest::newRow("16: no known bit, digits") << 16 << digits;
    }
    void randomTextDrawsFromTheSelectedPools()
    {
        QFETCH(int, kinds);
        QFETCH(QByteArray, pool);
        // Guards the table itself: only the full mask's row may carry all 95 characters.
        QCOMPARE(pool.size() == 95, kinds == 15);
        // Long enough that every character of the pool turns up (a miss has odds below 1e-80).
        const Text text = RandomText(20000, kinds);
        QCOMPARE(text.size(), 20000);
        // Comparing sets demands both that every pool character turns up and that nothing from
        // outside the pool does.
        QSet<char> seen(text.cbegin(), text.cend());
        QCOMPARE(seen, QSet<char>(pool.cbegin(), pool.cend()));
    }

    void randomTextOfNoLengthIsEmpty()
    {
        // The first call relies on a default for the kinds argument; a negative length must give
        // empty text, just as zero does.
        QVERIFY(RandomText(0).isEmpty());
        QVERIFY(RandomText(-3, 15).isEmpty());
    }

    void timestampRandomReachesBothBounds()
    {
        bool low = false;
        bool high = false;
        // Both bounds are inclusive, so there are 89 possible values. The loop stops as soon as
        // both ends have been seen, and five million draws is only the cap.
        for (int i = 0; i < 5000000 && !(low && high); ++i) {
            const int v = TimestampRandom(0, 88);
            QVERIFY2(v >= 0 && v <= 88, qPrintable(QString::number(v)));
            low = low || v == 0;
            high = high || v == 88;
        }
        QVERIFY(low);
        QVERIFY(high);
    }

    void timestampRandomWithEqualBounds_data()
    {
        QTest::addColumn<int>("bound");
        QTest::newRow("0") << 0;
        QTest::newRow("32") << 32;
        QTest::newRow("-7") << -7;
    }
    void timestampRandomWithEqualBounds()
    {
        QFETCH(int, bound);
        // With equal bounds the result must be that bound on every draw, negative bounds included.
        for (int i = 0; i < 100; ++i)
            QCOMPARE(TimestampRandom(bound, bound), bound);
    }

    void drawNewCodeClearsDrawsArcsThenWritesFiveDigits()
    {
        Text code;
        bool leadingZero = false;
        bool repeatedDigit = false;
        QSet<Text> codes;
        // One Text is reused for every draw, so DrawNewCode must replace the code rather than
        // append to it, or the size check fails.
        for (int draw = 0; draw < 2000; ++draw) {
            RecordingCanvas canvas;
            DrawNewCode(canvas, code);
            QCOMPARE(code.size(), 5);
            for (char c : code)
                QVERIFY2(c >= '0' && c <= '9', code.constData());
            leadingZero = leadingZero || code.startsWith('0');
            repeatedDigit = repeatedDigit || QSet<char>(code.cbegin(), code.cend()).size() < 5;
            codes.insert(code);

            // Cleared first, three arcs inside the noise area, the code written last, on top.
            QCOMPARE(canvas.operations.size(), 5);
            QCOMPARE(canvas.operations.first().kind, 'c');
            for (int a = 1; a <= 3; ++a) {
                const auto &values = canvas.operations.at(a).values;
                QCOMPARE(canvas.operations.at(a).kind, 'a');
                // Even indices are x values, bounded by 88; odd indices are y values, bounded by
                // 32.
                for (int i = 0; i < 8; ++i)
                    QVERIFY(values.at(i) >= 0 && values.at(i) <= (i % 2 == 0 ? 88 : 32));
            }
            QCOMPARE(canvas.operations.last().kind, 'w');
            QCOMPARE(canvas.operations.last().text, code);
        }
        // The digits are drawn independently: within 2000 codes, a leading zero and a repeated
        // digit must each turn up.
        QVERIFY(leadingZero);
        QVERIFY(repeatedDigit);
        // Each code is drawn afresh, not repeated from a coarse clock.
        QVERIFY2(codes.size() > 1900, qPrintable(QString::number(codes.size())));
    }

    void drawNewCodeTakesTheArcCount()
    {
        RecordingCanvas canvas;
        Text code;
        // The third argument sets the number of arcs. With the clear and the write, zero arcs
        // gives 2 operations and seven arcs gives 9.
        DrawNewCode(canvas, code, 0);
        QCOMPARE(canvas.operations.size(), 2);
        canvas.operations.clear();
        DrawNewCode(canvas, code, 7);
        QCOMPARE(canvas.operations.size(), 9);
    }

    // The arc runs counter-clockwise on screen from the ray towards the third point to that towards the fourth.
    // The quadrants say where ink is expected: upper left, upper right, lower left, lower right.
    void canvasArcRunsCounterClockwise_data()
    {
        QTest::addColumn<QList<int>>("rays");
        QTest::addColumn<QString>("quadrants");
        QTest::newRow("right to left") << QList<int>{120, 16, 0, 16} << QStringLiteral("1100");
        QTest::newRow("left to right") << QList<int>{0, 16, 120, 16} << QStringLiteral("0011");
        QTest::newRow("top to left") << QList<int>{60, 0, 0, 16} << QStringLiteral("1000");
        QTest::newRow("left to top") << QList<int>{0, 16, 60, 0} << QStringLiteral("0111");
        QTest::newRow("lower left to bottom") << QList<int>{0, 31, 60, 31} << QStringLiteral("0010");
        // When both rays coincide, the arc is the full ellipse, not an empty one.
        QTest::newRow("equal rays: whole ellipse") << QList<int>{120, 2, 120, 2} << QStringLiteral("1111");
    }
    void canvasArcRunsCounterClockwise()
    {
        QFETCH(QList<int>, rays);
        QFETCH(QString, quadrants);
        CodeCanvas canvas(144, 32);
        // The ellipse's box (20, 2)-(100, 30), corners given right to left: centre (60, 16).
        canvas.Arc(100, 30, 20, 2, rays[0], rays[1], rays[2], rays[3]);
        const QImage picture = canvas.Picture();
        // Each 25 by 8 area straddles the ellipse's top edge (y 2) or bottom edge (y 30), left or
        // right of the centre column x 60. Ink in an area therefore shows that part of the arc was
        // drawn.
        const QList<QRect> areas{{30, 0, 25, 8}, {66, 0, 25, 8}, {30, 24, 25, 8}, {66, 24, 25, 8}};
        QString inked;
        for (const QRect &area : areas)
            inked += CountInk(picture, area) > 0 ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(inked, quadrants);
        QCOMPARE(CountInk(picture, QRect(45, 10, 30, 12)), 0); // the inside stays clear

        // Clear must reset every pixel to the background.
        canvas.Clear();
        QCOMPARE(CountInk(canvas.Picture(), canvas.rect()), 0);
    }

    void canvasWritesTheCodeAtTheTopLeft()
    {
        CodeCanvas canvas(144, 32);
        QCOMPARE(canvas.font().pixelSize(), 21);
        QVERIFY(canvas.font().bold() && canvas.font().italic() && canvas.font().underline() &&
                canvas.font().strikeOut());
        QCOMPARE(canvas.cursor().shape(), Qt::PointingHandCursor);
        canvas.WriteLine("01234");
        const QImage picture = canvas.Picture();
        // Five glyphs at 21 pixels must leave ink in the left 100 columns and none in the 44
        // columns to their right, so the text starts at the left edge.
        QVERIFY(CountInk(picture, QRect(0, 0, 100, 32)) > 40);
        QCOMPARE(CountInk(picture, QRect(100, 0, 44, 32)), 0);
    }
};

QTEST_MAIN(TestVerificationCode)
#include "test_verificationcode.moc"
