#include "timers/commandlogview.h"

#include "platform/shell.h"
#include "support/scriptedwindowservices.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

// A row must never end inside a character.
bool EndsInsideCharacter(const QByteArray &row)
{
    qsizetype i = 0;
    while (i < row.size())
        i += PlatformConsoleCharacterLength(row.constData() + i, row.size() - i);
    return i != row.size() || PlatformConsoleText(row).contains(QChar::ReplacementCharacter);
}

// How wide the font really draws a text, as Qt lays it out.
qreal Advance(const QWidget &view, const QByteArray &text)
{
    return QFontMetricsF(view.font()).horizontalAdvance(PlatformConsoleText(text));
}

// The first character of a text.
QByteArray FirstCharacter(const QByteArray &text)
{
    return text.left(PlatformConsoleCharacterLength(text.constData(), text.size()));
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
        QVERIFY(view->RowWidth() > 100);
    }
    void cleanup() { view.reset(); }

    void piecesJoinIntoLines()
    {
        for (const QByteArray &piece :
             {QByteArray("a"), QByteArray("b\nc"), QByteArray(), QByteArray("d\r\n"), QByteArray("计时")})
            view->Append(piece);
        QCOMPARE(view->Contents(), QByteArray("ab\ncd\r\n计时"));
        QCOMPARE(view->toPlainText(), QString::fromUtf8("ab\ncd\r\n计时"));
        QCOMPARE(view->RowCount(), 3);
        QCOMPARE(view->RowText(0), Text("ab"));
        QCOMPARE(view->RowText(1), Text("cd"));
        QCOMPARE(view->RowText(2), QByteArray("计时"));
        view->Clear();
        QVERIFY(view->Contents().isEmpty());
        QCOMPARE(view->RowCount(), 1);
        QCOMPARE(view->RowText(0), Text());
    }

    // Every row holds exactly what the font can draw in its width: no character cut at the right edge, none
    // moved to the next row while it still fitted.
    void rowsFollowTheFontsAdvances_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::newRow("ASCII") << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789");
        QTest::newRow("CJK") << QByteArray("计时已到汉字");
        // One narrow character first, so that wide ones meet the edge half way.
        QTest::newRow("mixed") << QByteArray("x计时y已到");
        QTest::newRow("beyond code page 936") << QByteArray("ñ 한국 汉字 ");
    }
    void rowsFollowTheFontsAdvances()
    {
        QFETCH(QByteArray, unit);
        const QByteArray line = unit.repeated(20);
        view->Append(line.left(7));
        view->Append(line.mid(7) + "\nend");
        QByteArray joined;
        const int rows = view->RowCount() - 1;
        QVERIFY(rows > 3);
        for (int row = 0; row < rows; ++row) {
            const QByteArray text = view->RowText(row);
            QVERIFY(!text.isEmpty());
            QVERIFY(!EndsInsideCharacter(text));
            QVERIFY2(Advance(*view, text) <= view->RowWidth() + 0.01, text.constData());
            joined += text;
            if (row + 1 < rows)
                QVERIFY2(Advance(*view, text + FirstCharacter(view->RowText(row + 1))) > view->RowWidth(),
                         text.constData());
            // Each character stands where the font puts it.
            const qsizetype rowStart = joined.size() - text.size();
            const int left = view->PointOfPosition(rowStart).x();
            for (qsizetype i = 0; i < text.size(); i += PlatformConsoleCharacterLength(text.constData() + i, 4))
                QVERIFY(qAbs(view->PointOfPosition(rowStart + i).x() - left - Advance(*view, text.left(i))) <= 1);
        }
        QCOMPARE(joined, line);
        QCOMPARE(view->RowText(rows), QByteArray("end"));

        // Narrower: laid out again from the same bytes.
        view->resize(200, 224);
        QTRY_VERIFY(view->RowCount() - 1 > rows);
        QCOMPARE(view->Contents(), line + "\nend");
    }

    // A drag from one character's left edge to another's, at the places the font draws them, selects,
    // highlights and copies exactly the characters between.
    void dragCopiesWhatIsHighlighted_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("dragged");
        QTest::newRow("end of a full ASCII row")
            << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789").repeated(3) << QByteArray("uvwxyz");
        QTest::newRow("CJK") << QByteArray("计时器已到汉字一二三四五六七八九十").repeated(2)
                             << QByteArray("一二三四五");
        // Characters that code page 936 lacks are copied as they are, too.
        QTest::newRow("beyond code page 936") << QByteArray("ñ 한국 汉字 ").repeated(6) << QByteArray("한국 汉");
    }
    void dragCopiesWhatIsHighlighted()
    {
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, dragged);
        // The row as wide as the view holds, so that the dragged part is the last one that fits.
        QByteArray fitting;
        for (qsizetype i = 0; i < row.size();) {
            const int length = PlatformConsoleCharacterLength(row.constData() + i, row.size() - i);
            if (Advance(*view, fitting + row.mid(i, length)) > view->RowWidth())
                break;
            fitting += row.mid(i, length);
            i += length;
        }
        const qsizetype from = fitting.lastIndexOf(dragged);
        QVERIFY(from >= 0);
        view->Append(fitting + "\n");
        QCOMPARE(view->RowText(0), fitting);
        // Points just inside each edge, from the font's own measure of the text before them.
        const int left = view->PointOfPosition(0).x();
        const int y = view->PointOfPosition(0).y();
        const auto edge = [&](qsizetype at) {
            return QPoint(left + static_cast<int>(Advance(*view, fitting.left(at))) + 1, y);
        };
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, edge(from));
        QTest::mouseMove(viewport, edge(from + dragged.size()));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, edge(from + dragged.size()));
        QCOMPARE(view->SelectedText(), dragged);

        // Highlighted are the dragged characters, and not their neighbours.
        const QImage image = viewport->grab().toImage();
        const QColor highlight = view->palette().color(QPalette::Highlight);
        const auto highlighted = [&](qsizetype at) {
            const QRect rect = view->CharacterRect(at);
            return image.pixelColor(rect.center().x(), rect.top() + 1) == highlight;
        };
        const qsizetype last = from + dragged.size() - FirstCharacter(dragged).size();
        QVERIFY(highlighted(from));
        QVERIFY(highlighted(last));
        QVERIFY(!highlighted(from - FirstCharacter(dragged).size()));

        ScriptedWindowServices services;
        view->SetWindowServices(&services);
        view->Copy();
        QCOMPARE(services.clipboard, PlatformConsoleText(dragged));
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
        // "alpha beta\n计时器\r\nend": bytes 0-9, line end 10, 计 11, 时 14, 器 17, line end 20-21, "end" 22.
        const QByteArray log = "alpha beta\n计时器\r\nend";
        view->Append(log);
        QWidget *viewport = view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, view->PointOfPosition(6));
        QTest::mouseMove(viewport, view->PointOfPosition(14));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, view->PointOfPosition(14));
        QCOMPARE(view->SelectedText(), QByteArray("beta\n计"));

        // Shift+click moves the far end and keeps the anchor, backwards too.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, view->PointOfPosition(24));
        QCOMPARE(view->SelectedText(), QByteArray("beta\n计时器\r\nen"));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, view->PointOfPosition(2));
        QCOMPARE(view->SelectedText(), QByteArray("pha "));

        // Past the end of a row: up to its line end; below the last row: the end of the log.
        const QPoint afterAlpha = view->PointOfPosition(10) + QPoint(60, 0);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(7));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, afterAlpha);
        QCOMPARE(view->SelectedText(), QByteArray("eta"));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(afterAlpha.x(), viewport->height() - 2));
        QCOMPARE(view->SelectedText(), QByteArray("eta\n计时器\r\nend"));

        // A plain click selects nothing; a double-click selects a word.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(3));
        QVERIFY(!view->HasSelection());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(8));
        QCOMPARE(view->SelectedText(), QByteArray("beta"));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, view->PointOfPosition(14));
        QCOMPARE(view->SelectedText(), QByteArray("计时器"));

        // The selection is painted on the highlight colour.
        view->Select(0, 5);
        const QImage image = viewport->grab().toImage();
        const QPoint inside = (view->PointOfPosition(1) + view->PointOfPosition(3)) / 2;
        const int rowTop = view->CharacterRect(1).top() + 1;
        QCOMPARE(image.pixelColor(inside.x(), rowTop), view->palette().color(QPalette::Highlight));
        QVERIFY(image.pixelColor(view->PointOfPosition(8).x(), rowTop) != view->palette().color(QPalette::Highlight));
    }

    // Wherever the mouse or a caller points inside a two-byte character, the boundary is before or after it.
    void boundariesNeverSplitCharacters_data()
    {
        QTest::addColumn<int>("eighth"); // eighths of the character's width from its left edge
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("left quarter") << 1 << qsizetype(1);
        QTest::newRow("left half") << 3 << qsizetype(1);
        QTest::newRow("right half") << 5 << qsizetype(4);
        QTest::newRow("right quarter") << 7 << qsizetype(4);
    }
    void boundariesNeverSplitCharacters()
    {
        QFETCH(int, eighth);
        QFETCH(qsizetype, expected);
        // "a已b": 已 is bytes 1-3.
        view->Append("a已b");
        const QPoint left = view->PointOfPosition(1);
        const int width = view->PointOfPosition(4).x() - left.x();
        const QPoint point = left + QPoint(width * eighth / 8, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->PointOfPosition(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, point);
        QCOMPARE(view->SelectionEnd(), expected);
        // The trail byte is never a boundary, from either side.
        view->Select(2, 5);
        QCOMPARE(view->SelectedText(), QByteArray("已b"));
        view->Select(5, 2);
        QCOMPARE(view->SelectionStart(), qsizetype(1));
    }

    void keysAndMenuSelectAllAndCopy()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const QByteArray log = "dir\r\n文件\nok";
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
        view->Select(5, 11);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(services.calls, QStringList{QStringLiteral("clipboard-put")});
        QCOMPARE(services.clipboard, QString::fromUtf8("文件"));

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
        QCOMPARE(services.clipboard, QString::fromUtf8("dir\r\n文件\nok"));
        view->Clear();
        QVERIFY(!view->CreateContextMenu()->actions()[1]->isEnabled());
    }

    void selectionSurvivesAppendsAndLayout()
    {
        view->Append("first line\n第二行\n");
        view->Select(6, 17);
        const QByteArray selected = "line\n第二";
        QCOMPARE(view->SelectedText(), selected);
        for (int i = 0; i < 500; ++i)
            view->Append(QByteArray::number(i) + '\n');
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 400);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(view->SelectedText(), selected);
        // Room for "first ": "first line" now wraps inside the selection.
        const int room = static_cast<int>(std::ceil(Advance(*view, "first ")));
        view->resize(view->width() - static_cast<int>(view->RowWidth()) + room, 224);
        QTRY_COMPARE(view->RowText(1), QByteArray("line"));
        QCOMPARE(view->SelectedText(), selected);
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("line\n第二"));
        view->Clear();
        QVERIFY(!view->HasSelection());
        view->Append("x");
        QVERIFY(!view->HasSelection());
    }

    // Past its capacity the log drops its oldest lines whole, and what it keeps is laid out, selected and
    // copied as if it had been appended alone.
    void oldestLinesGoBeyondTheCapacity()
    {
        view->SetCapacity(2000);
        QByteArray all;
        // Lines of many lengths, some wrapping over several rows, in pieces that cut lines and characters.
        for (int i = 0; i < 400; ++i)
            all += "line-" + QByteArray::number(i) + ' ' + QByteArray("汉字").repeated(i % 37) + '\n';
        const QByteArray marker = "kelvaro-mark\n";
        qsizetype markAt = -1;
        for (qsizetype at = 0; at < all.size(); at += 257) {
            // Whole characters only, as the interpreter hands them out.
            qsizetype end = std::min(all.size(), at + 257);
            while (end < all.size() && (static_cast<unsigned char>(all.at(end)) & 0xC0) == 0x80)
                ++end;
            view->Append(all.mid(at, end - at));
            at = end - 257;
            QVERIFY(view->Contents().size() <= view->Capacity());
            if (markAt < 0 && at > all.size() - 1200) {
                view->Append(marker);
                markAt = view->Contents().size() - marker.size();
                view->Select(markAt, markAt + marker.size() - 1);
            }
        }
        const QByteArray kept = view->Contents();
        QVERIFY(kept.size() > 1000);
        QVERIFY(kept.endsWith(all.right(200)));
        // Whole lines only: the log begins where a line began.
        QVERIFY(kept.startsWith("line-"));
        QVERIFY(all.contains("\n" + kept.left(kept.indexOf('\n') + 1)));
        QCOMPARE(view->SelectedText(), QByteArray("kelvaro-mark"));

        // The same rows as a log that only ever held what was kept.
        CommandLogView fresh;
        fresh.resize(view->size());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(fresh.RowWidth(), view->RowWidth());
        fresh.Append(kept);
        QCOMPARE(view->RowCount(), fresh.RowCount());
        for (int row = 0; row < fresh.RowCount(); ++row)
            QCOMPARE(view->RowText(row), fresh.RowText(row));
        // Both scrolled to their end.
        for (const CommandLogView *log : {view.get(), &fresh}) {
            QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0);
            QTRY_COMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        }
        QCOMPARE(view->PointOfPosition(kept.size() - 5), fresh.PointOfPosition(kept.size() - 5));
        QCOMPARE(view->PositionAt(view->PointOfPosition(kept.size() / 2)),
                 fresh.PositionAt(fresh.PointOfPosition(kept.size() / 2)));
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kelvaro-mark"));

        // One line longer than the whole capacity is cut at a row start.
        view->Append(QByteArray(5000, 'x'));
        QVERIFY(view->Contents().size() <= view->Capacity());
        QVERIFY(view->Contents().endsWith(QByteArray(1000, 'x')));
        CommandLogView again;
        again.resize(view->size());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.Append(view->Contents());
        QCOMPARE(view->RowCount(), again.RowCount());
        QCOMPARE(view->RowText(0), again.RowText(0));
        QCOMPARE(view->RowText(view->RowCount() - 1), again.RowText(again.RowCount() - 1));
    }

    void screenReadersGetTheText()
    {
        view->setAccessibleName(QStringLiteral("log"));
        const QByteArray log = "dir\nñ 한국 😀 汉字\nok";
        view->Append(log);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().readOnly);
        QVERIFY(accessible->state().multiLine);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("log"));
        const QString shown = QString::fromUtf8(log);
        QCOMPARE(accessible->text(QAccessible::Value), shown);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), shown.size());
        QCOMPARE(text->text(4, 14), shown.mid(4, 10));
        // The selection in characters of the shown text, the emoji counting two, both ways.
        const qsizetype emoji = log.indexOf("😀");
        view->Select(emoji, log.indexOf("\nok"));
        QCOMPARE(text->selectionCount(), 1);
        int start = 0;
        int end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(shown.mid(start, end - start), QString::fromUtf8("😀 汉字"));
        text->setSelection(0, shown.indexOf(QString::fromUtf8("한")), shown.indexOf(QString::fromUtf8("😀")));
        QCOMPARE(view->SelectedText(), QByteArray("한국 "));
        QCOMPARE(text->offsetAtPoint(view->viewport()->mapToGlobal(view->PointOfPosition(emoji))),
                 shown.indexOf(QString::fromUtf8("😀")));
    }

private:
    std::unique_ptr<CommandLogView> view;
};

QTEST_MAIN(TestCommandLogView)
#include "test_commandlogview.moc"
