/*
 * Tests ConvertTime and the TimeConverterWindow built on it. A data-driven table checks the factor
 * and the formula text for all sixteen unit pairs. The window tests type into the amount field
 * with QTest, change units, send focus-out events and use the paste and copy buttons against the
 * clipboard in ScriptedWindowServices. Units are indexed 0 to 3 as seconds, minutes, hours and
 * days, and results are read as text from resultField.
 */
#include "support/scriptedwindowservices.h"
#include "timers/numberfield.h"
#include "timers/timeconvert.h"
#include "timers/timeconverterwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// The formula label's text is read through this helper.
QString Shown(const QLabel *label)
{
    return label->text();
}

void LoseFocus(QWidget *widget)
{
    // TabFocusReason is an ordinary focus loss, which triggers the field's rewrite; the
    // PopupFocusReason used later does not.
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestTimeConverter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertTime_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("formula");
        // Seconds per minute and per hour, used to build the expected factors.
        const double m = 60, h = 3600;
        // Among s, min and h the formula is ×60^k with k = from − to. A day as source adds ×24 in
        // front, and as target adds ÷24 after, so d to min is ×24×60^1, a factor of 1440.
        const struct {
            int from, to;
            double factor;
            const char *formula;
        } cells[] = {
            {0, 0, 1, "="},
            {0, 1, 1 / m, "×60^-1="},
            {0, 2, 1 / h, "×60^-2="},
            {0, 3, 1 / h / 24, "×60^-2÷24="},
            {1, 0, m, "×60^1="},
            {1, 1, 1, "="},
            {1, 2, 1 / m, "×60^-1="},
            {1, 3, 1 / m / 24, "×60^-1÷24="},
            {2, 0, h, "×60^2="},
            {2, 1, m, "×60^1="},
            {2, 2, 1, "="},
            {2, 3, 1.0 / 24, "×60^0÷24="},
            {3, 0, h * 24, "×24×60^2="},
            {3, 1, m * 24, "×24×60^1="},
            {3, 2, 24, "×24×60^0="},
            {3, 3, 1, "="},
        };
        // Row names come from the unit indices, for example "d to min".
        const char *names[] = {"s", "min", "h", "d"};
        for (const auto &cell : cells)
            QTest::addRow("%s to %s", names[cell.from], names[cell.to])
                << cell.from << cell.to << cell.factor << QString::fromUtf8(cell.formula);
    }
    void convertTime()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, factor);
        QFETCH(QString, formula);
        Text shown;
        // Converts 7 of the source unit, with the formula text written out through shown; h to s,
        // for example, expects 7 × 3600 = 25200.
        const double result = ConvertTime(7.0, from, to, &shown);
        // A relative tolerance of 1e-12 absorbs rounding differences between the table's factor
        // and the converter's own arithmetic.
        QVERIFY2(std::abs(result - 7.0 * factor) <= 1e-12 * 7.0 * factor, qPrintable(QString::number(result)));
        QCOMPARE(AnsiToQString(shown), formula);
        // Leaving the formula out still converts.
        QCOMPARE(ConvertTime(7.0, from, to), result);
    }

    void examples_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("result");
        QTest::newRow("1 day in minutes") << "1" << 3 << 1 << "1440";
        QTest::newRow("90 s in minutes") << "90" << 0 << 1 << "1.5";
        // Results show at most 13 significant digits, with trailing zeros dropped; an integer is
        // printed without a point.
        QTest::newRow("1 s in minutes") << "1" << 0 << 1 << "0.01666666666667";
        QTest::newRow("86400 s in days") << "86400" << 0 << 3 << "1";
        QTest::newRow("36 h in days") << "36" << 2 << 3 << "1.5";
        // Small values switch to exponent form with a three-digit exponent.
        QTest::newRow("1 s in days") << "1" << 0 << 3 << "1.157407407407e-005";
        QTest::newRow("negative") << "-2" << 2 << 0 << "-7200";
    }
    // Through the window: units first, then the amount typed key by key.
    void examples()
    {
        QFETCH(QString, amount);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, result);
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        window.sourceUnit->setCurrentIndex(from);
        window.targetUnit->setCurrentIndex(to);
        // The units are set before typing, so each keystroke recomputes with the final pair.
        QTest::keyClicks(window.amountField, amount);
        QCOMPARE(window.resultField->text(), result);
    }

    void opening()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        QCOMPARE(window.windowTitle(), QStringLiteral("时间换算器"));
        QCOMPARE(window.size(), QSize(278, 150));
        // The defaults are day to minute, so typing 1 below shows 1440 with the day formula.
        QCOMPARE(window.sourceUnit->currentText(), QStringLiteral("日"));
        QCOMPARE(window.targetUnit->currentText(), QStringLiteral("分"));
        QCOMPARE(window.sourceUnit->count(), 4);
        QCOMPARE(window.targetUnit->itemText(2), QStringLiteral("时"));
        QVERIFY(!window.sourceUnit->isEditable());
        QVERIFY(window.amountField->text().isEmpty());
        QVERIFY(Shown(window.formulaLabel).isEmpty());
        QCOMPARE(window.amountField->geometry(), QRect(48, 16, 104, 20));
        QCOMPARE(window.amountField->parentWidget(), window.group);

        QTest::keyClicks(window.amountField, QStringLiteral("1"));
        QCOMPARE(Shown(window.formulaLabel), QStringLiteral("×24×60^1="));
        QCOMPARE(window.resultField->text(), QStringLiteral("1440"));
    }

    void typingFilter()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        // Letters, spaces, e and + are refused, while digits, - and . pass, leaving 12-.3.
        QTest::keyClicks(window.amountField, QStringLiteral("1a2 b-.e+3"));
        QCOMPARE(window.amountField->text(), QStringLiteral("12-.3"));
        QTest::keyClick(window.amountField, Qt::Key_Backspace);
        QCOMPARE(window.amountField->text(), QStringLiteral("12-."));
        // The result field is a number field too.
        QTest::keyClicks(window.resultField, QStringLiteral("x"));
        // The x is refused. The field holds 17280, which is 12-. read as 12 days in minutes (12 ×
        // 1440).
        QCOMPARE(window.resultField->text(), QStringLiteral("17280"));
    }

    void focusRewrite()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        window.sourceUnit->setCurrentIndex(UnitSeconds);
        // Converting seconds to the default minutes, 1.50 is rewritten to 1.5 on focus loss and
        // gives 1.5 / 60 = 0.025.
        QTest::keyClicks(window.amountField, QStringLiteral("1.50"));
        LoseFocus(window.amountField);
        QCOMPARE(window.amountField->text(), QStringLiteral("1.5"));
        QCOMPARE(window.resultField->text(), QStringLiteral("0.025"));

        // 0 leaves the field empty and the result keeps what it last showed.
        window.amountField->clear();
        QTest::keyClicks(window.amountField, QStringLiteral("0"));
        // Typing 0 still computes a result of 0. Only the focus-out rewrite empties the field, and
        // the rewrite does not recompute.
        QCOMPARE(window.resultField->text(), QStringLiteral("0"));
        LoseFocus(window.amountField);
        QVERIFY(window.amountField->text().isEmpty());
        QCOMPARE(window.resultField->text(), QStringLiteral("0"));

        // Something that only starts like a number is rewritten as that number.
        window.amountField->setText(QStringLiteral("-.5-3"));
        LoseFocus(window.amountField);
        QCOMPARE(window.amountField->text(), QStringLiteral("-0.5"));
        // A context menu borrowing the focus leaves the text alone.
        window.amountField->setText(QStringLiteral("2."));
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(window.amountField, &popup);
        QCOMPARE(window.amountField->text(), QStringLiteral("2."));
    }

    void unitChanges()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        // With an empty amount nothing is computed.
        window.targetUnit->setCurrentIndex(UnitSeconds);
        QVERIFY(Shown(window.formulaLabel).isEmpty());
        QVERIFY(window.resultField->text().isEmpty());

        window.amountField->setText(QStringLiteral("2"));
        // 2 days in seconds is 2 × 86400 = 172800.
        QCOMPARE(window.resultField->text(), QStringLiteral("172800"));
        window.sourceUnit->setCurrentIndex(UnitHours);
        QCOMPARE(Shown(window.formulaLabel), QStringLiteral("×60^2="));
        // 2 h in seconds is 2 × 3600 = 7200, with exponent 2 in the formula.
        QCOMPARE(window.resultField->text(), QStringLiteral("7200"));
        window.targetUnit->setCurrentIndex(UnitHours);
        QCOMPARE(Shown(window.formulaLabel), QStringLiteral("="));
        QCOMPARE(window.resultField->text(), QStringLiteral("2"));

        // Emptying the amount keeps formula and result.
        window.amountField->clear();
        window.sourceUnit->setCurrentIndex(UnitSeconds);
        QCOMPARE(Shown(window.formulaLabel), QStringLiteral("="));
        QCOMPARE(window.resultField->text(), QStringLiteral("2"));
    }

    void paste()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        // The pasted text goes into the amount field unchanged. Its leading mix of full-width and
        // ASCII digits reads as 3600, and 3600 s is 1 h.
        services.clipboard = QString::fromUtf8("３６00 秒");
        window.sourceUnit->setCurrentIndex(UnitSeconds);
        window.targetUnit->setCurrentIndex(UnitHours);
        window.pasteButton->click();
        QCOMPARE(window.amountField->text(), QStringLiteral("３６00 秒"));
        QCOMPARE(window.resultField->text(), QStringLiteral("1"));
        // One click reads the clipboard exactly once.
        QCOMPARE(services.Count(QStringLiteral("clipboard-get")), 1);

        // Text without a number converts as 0.
        services.clipboard = QStringLiteral("abc");
        window.pasteButton->click();
        QCOMPARE(window.resultField->text(), QStringLiteral("0"));

        // Pasting the same text again still recomputes, against the units now chosen.
        window.targetUnit->blockSignals(true);
        window.targetUnit->setCurrentIndex(UnitSeconds);
        window.targetUnit->blockSignals(false);
        services.clipboard = QStringLiteral("5");
        window.pasteButton->click();
        window.resultField->clear();
        window.pasteButton->click();
        QCOMPARE(window.resultField->text(), QStringLiteral("5"));

        // An empty clipboard empties the amount; the result stays.
        services.clipboard.clear();
        window.pasteButton->click();
        QVERIFY(window.amountField->text().isEmpty());
        QCOMPARE(window.resultField->text(), QStringLiteral("5"));
    }

    void copy()
    {
        ScriptedWindowServices services;
        TimeConverterWindow window(services);
        // With an empty result, the copy writes nothing and shows no box.
        window.copyButton->click();
        QCOMPARE(services.Count(QStringLiteral("clipboard-put")), 0);
        QVERIFY(services.boxes.isEmpty());

        window.sourceUnit->setCurrentIndex(UnitSeconds);
        window.amountField->setText(QStringLiteral("1"));
        window.copyButton->click();
        // The clipboard receives the result text exactly as shown.
        QCOMPARE(services.clipboard, QStringLiteral("0.01666666666667"));
        QCOMPARE(services.boxes.size(), 1);
        QCOMPARE(services.boxes[0].text, Ansi("已复制!"));
        QCOMPARE(services.boxes[0].title, Ansi("提示"));
        QCOMPARE(services.boxes[0].icon, BoxIcon::Information);

        // A failed clipboard write shows nothing.
        services.clipboardWorks = false;
        // With the clipboard write failing, the copy shows no new box.
        window.copyButton->click();
        QCOMPARE(services.boxes.size(), 1);
    }
};

QTEST_MAIN(TestTimeConverter)
#include "test_timeconverter.moc"
