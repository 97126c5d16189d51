#include "timers/commandlogview.h"

#include "support/scriptedwindowservices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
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

    void mouseSelectsText()
    {
        // "alpha beta\n计时器\r\nend": bytes 0-9, line end 10, 计 11, 时 13, 器 15, line end 17-18, "end" 19.
        const Text log = "alpha beta\n" + Ansi("计时器") + "\r\nend";
        view->Append(log);
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, view->PointOfPosition(6));
        QTest::mouseMove(viewport, view->PointOfPosition(13));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, view->PointOfPosition(13));
        QCOMPARE(view->SelectedText(), "beta\n" + Ansi("计"));

        // Shift+click moves the far end and keeps the anchor, backwards too.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, view->PointOfPosition(21));
        QCOMPARE(view->SelectedText(), "beta\n" + Ansi("计时器") + "\r\nen");
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, view->PointOfPosition(2));
        QCOMPARE(view->SelectedText(), Text("pha "));

        // Past the end of a row: up to its line end; below the last row: the end of the log.
        const QPoint afterAlpha = view->PointOfPosition(10) + QPoint(60, 0);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(7));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, afterAlpha);
        QCOMPARE(view->SelectedText(), Text("eta"));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(afterAlpha.x(), viewport->height() - 2));
        QCOMPARE(view->SelectedText(), "eta\n" + Ansi("计时器") + "\r\nend");

        // A plain click selects nothing; a double-click selects a word.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(3));
        QVERIFY(!view->HasSelection());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(8));
        QCOMPARE(view->SelectedText(), Text("beta"));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(13));
        QCOMPARE(view->SelectedText(), Ansi("计时器"));

        // The selection is painted on the highlight colour.
        view->Select(0, 5);
        const QImage image = viewport->grab().toImage();
        const QPoint inside = (view->PointOfPosition(1) + view->PointOfPosition(3)) / 2;
        const int rowTop = inside.y() - (view->PointOfPosition(11).y() - inside.y()) / 2 + 1;
        QCOMPARE(image.pixelColor(inside.x(), rowTop), view->palette().color(QPalette::Highlight));
        QVERIFY(image.pixelColor(view->PointOfPosition(8).x(), rowTop) != view->palette().color(QPalette::Highlight));
    }

    // Wherever the mouse or a caller points inside a two-byte character, the boundary is before or after it.
    void boundariesNeverSplitCharacters_data()
    {
        QTest::addColumn<int>("quarter"); // quarters of a column from the character's left edge
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("left quarter") << 1 << qsizetype(1);
        QTest::newRow("left half") << 3 << qsizetype(1);
        QTest::newRow("right half") << 5 << qsizetype(3);
        QTest::newRow("right quarter") << 7 << qsizetype(3);
    }
    void boundariesNeverSplitCharacters()
    {
        QFETCH(int, quarter);
        QFETCH(qsizetype, expected);
        // "a已b": 已 is bytes 1-2 and columns 1-2.
        view->Append("a" + Ansi("已") + "b");
        const QPoint left = view->PointOfPosition(1);
        const int columnWidth = view->PointOfPosition(3).x() - left.x();
        QCOMPARE(columnWidth % 2, 0);
        const QPoint point = left + QPoint(columnWidth / 2 * quarter / 4, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->PointOfPosition(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
        QCOMPARE(view->SelectionEnd(), expected);
        // The trail byte is never a boundary, from either side.
        view->Select(2, 4);
        QCOMPARE(view->SelectedText(), Ansi("已") + "b");
        view->Select(4, 2);
        QCOMPARE(view->SelectionStart(), qsizetype(1));
    }

    void keysAndMenuSelectAllAndCopy()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const Text log = "dir\r\n" + Ansi("文件") + "\nok";
        view->Append(log);
        view->setFocus();
        // Nothing selected: copying leaves the clipboard alone.
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->SelectedText(), log);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("dir\r\n文件\nok"));

        // Through the window's services once it has them.
        ScriptedWindowServices services;
        view->SetWindowServices(&services);
        view->Select(5, 9);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(services.calls, QStringList{QStringLiteral("clipboard-put")});
        QCOMPARE(services.clipboard, Ansi("文件"));

        // The context menu: "复制" only with a selection, "全选" with any text.
        view->Select(0, 0);
        std::unique_ptr<QMenu> menu = view->CreateContextMenu();
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QString::fromUtf8("复制"));
        QCOMPARE(actions[1]->text(), QString::fromUtf8("全选"));
        QVERIFY(!actions[0]->isEnabled());
        QVERIFY(actions[1]->isEnabled());
        actions[1]->trigger();
        QCOMPARE(view->SelectedText(), log);
        menu = view->CreateContextMenu();
        QVERIFY(menu->actions()[0]->isEnabled());
        menu->actions()[0]->trigger();
        QCOMPARE(services.clipboard, log);
        view->Clear();
        QVERIFY(!view->CreateContextMenu()->actions()[1]->isEnabled());
    }

    void selectionSurvivesAppendsAndLayout()
    {
        view->Append("first line\n" + Ansi("第二行") + "\n");
        view->Select(6, 15);
        const Text selected = "line\n" + Ansi("第二");
        QCOMPARE(view->SelectedText(), selected);
        for (int i = 0; i < 500; ++i)
            view->Append(QByteArray::number(i) + '\n');
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 400);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(view->SelectedText(), selected);
        // Six columns: "first line" now wraps inside the selection.
        const int columnWidth = view->PointOfPosition(1).x() - view->PointOfPosition(0).x();
        view->resize(view->width() - (view->Columns() - 6) * columnWidth, 224);
        QTRY_COMPARE(view->Columns(), 6);
        QCOMPARE(view->RowText(1), Text("line"));
        QCOMPARE(view->SelectedText(), selected);
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("line\n第二"));
        view->Clear();
        QVERIFY(!view->HasSelection());
        view->Append("x");
        QVERIFY(!view->HasSelection());
    }

private:
    std::unique_ptr<CommandLogView> view;
};

QTEST_MAIN(TestCommandLogView)
#include "test_commandlogview.moc"
