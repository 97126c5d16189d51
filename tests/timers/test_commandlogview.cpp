#include "timers/commandlogview.h"

#include <QScrollBar>
#include <QTest>

namespace {

// A row must never end on the first byte of a two-byte character.
bool EndsInsideCharacter(const Text &row)
{
    qsizetype i = 0;
    while (i < row.size())
        i += IsLeadByte(row.at(i)) ? 2 : 1;
    return i != row.size();
}

} // namespace

class TestCommandLogView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        view = std::make_unique<CommandLogView>();
        view->resize(368, 224);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(view->Columns() > 10);
    }
    void cleanup() { view.reset(); }

    void piecesJoinIntoLines()
    {
        for (const Text &piece : {Text("a"), Text("b\nc"), Text(), Text("d\r\n"), Ansi("计时")})
            view->Append(piece);
        QCOMPARE(view->Contents(), Text("ab\ncd\r\n") + Ansi("计时"));
        QCOMPARE(view->toPlainText(), QString::fromUtf8("ab\ncd\r\n计时"));
        QCOMPARE(view->RowCount(), 3);
        QCOMPARE(view->RowText(0), Text("ab"));
        QCOMPARE(view->RowText(1), Text("cd"));
        QCOMPARE(view->RowText(2), Ansi("计时"));
        view->Clear();
        QVERIFY(view->Contents().isEmpty());
        QCOMPARE(view->RowCount(), 1);
        QCOMPARE(view->RowText(0), Text());
    }

    void longLinesWrapBetweenCharacters()
    {
        const int columns = view->Columns();
        // One ASCII column first, so that two-column characters meet the edge half way.
        const Text line = "x" + Ansi("已").repeated(columns);
        view->Append(line.left(7));
        view->Append(line.mid(7) + "\n" + Text(columns, 'a') + "b");
        Text joined;
        int row = 0;
        for (; row < view->RowCount() - 2; ++row) {
            const Text text = view->RowText(row);
            QVERIFY(text.size() <= columns);
            QVERIFY(!EndsInsideCharacter(text));
            joined += text;
        }
        QCOMPARE(joined, line);
        QCOMPARE(view->RowCount(), 3 + 2);
        QCOMPARE(view->RowText(row), Text(columns, 'a'));
        QCOMPARE(view->RowText(row + 1), Text("b"));

        // Narrower: laid out again from the same bytes.
        const int rowsBefore = view->RowCount();
        view->resize(200, 224);
        QTRY_VERIFY(view->Columns() < columns);
        QVERIFY(view->RowCount() > rowsBefore);
        QCOMPARE(view->Contents(), line + "\n" + Text(columns, 'a') + "b");
    }

    void appendingScrollsToTheEnd()
    {
        Text many;
        for (int i = 0; i < 1000; ++i)
            many += QByteArray::number(i) + '\n';
        for (qsizetype at = 0; at < many.size(); at += 260)
            view->Append(many.mid(at, 260));
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 900);
        QCOMPARE(bar->value(), bar->maximum());
        // Reading back up, then more output: back to the end.
        bar->setValue(0);
        view->Append("tail\n");
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(!view->grab().isNull());
    }

private:
    std::unique_ptr<CommandLogView> view;
};

QTEST_MAIN(TestCommandLogView)
#include "test_commandlogview.moc"
