#pragma once

#include "net/text.h"

#include <QAbstractScrollArea>

#include <algorithm>
#include <memory>
#include <vector>

class QMenu;
class WindowServices;

// The developer timer's command log: a read-only, several-line view with a vertical scroll bar that only
// grows at its end. It keeps the text as the program's bytes and lays it out in fixed-width rows, two
// columns for a two-byte character, so megabytes of interpreter output cost little more than their bytes
// and appending stays cheap however long the log gets. Long lines wrap.
// Text can be selected as in a read-only edit box: press and drag, shift+click, double-click for a word,
// Ctrl+A, and copied with Ctrl+C or the context menu. The selection is a pair of byte indexes that always
// fall between characters; appends only add bytes after them, so the selection survives them.
class CommandLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CommandLogView(QWidget *parent = nullptr);

    // Puts the text at the end; it is scrolled into view before the next paint.
    void Append(const Text &text);
    void Clear();

    const Text &Contents() const { return contents; }
    QString toPlainText() const { return AnsiToQString(contents); }
    // Rows as laid out now, and the bytes of one of them without its line end.
    int RowCount() const { return static_cast<int>(rowStarts.size()); }
    Text RowText(int row) const;
    int Columns() const { return columns; }

    // Selection as byte indexes into Contents(), start <= end; start == end when nothing is selected.
    qsizetype SelectionStart() const { return std::min(anchor, cursor); }
    qsizetype SelectionEnd() const { return std::max(anchor, cursor); }
    bool HasSelection() const { return anchor != cursor; }
    Text SelectedText() const { return contents.mid(SelectionStart(), SelectionEnd() - SelectionStart()); }
    // Selects from one byte index to another, each moved back to the start of the character it falls in.
    void Select(qsizetype from, qsizetype to);
    void SelectAll();
    // Puts the selected text on the clipboard; nothing happens without a selection.
    void Copy();
    // The window's services carry the clipboard; without them the application's clipboard is used.
    void SetWindowServices(WindowServices *windowServices) { services = windowServices; }
    // The menu the right button opens: "复制" and "全选". The caller owns it.
    std::unique_ptr<QMenu> CreateContextMenu();
    // Viewport point at the middle of the left edge of the character starting at a byte index.
    QPoint PointOfPosition(qsizetype position) const;
    // Byte index of the character boundary nearest a viewport point.
    qsizetype PositionAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Continues the layout over contents from byte index from.
    void LayOut(qsizetype from);
    void LayOutAll();
    int VisibleRows() const;
    void UpdateScrollBar();
    void ScrollToEnd();
    // The row holding a byte index, its end before any line end, and the columns from its start to an index.
    int RowOf(qsizetype position) const;
    qsizetype RowEnd(int row) const;
    int ColumnsBetween(qsizetype from, qsizetype to) const;
    qsizetype CharacterStart(qsizetype position) const;
    void SelectWordAt(qsizetype position);
    void SetSelection(qsizetype newAnchor, qsizetype newCursor);

    Text contents;
    // Byte index where each row begins; the first row begins at 0 even in an empty log.
    std::vector<qsizetype> rowStarts{0};
    // Columns already used by the last row.
    int lastRowColumns = 0;
    int columns = 1;
    int columnWidth = 1;
    int rowHeight = 1;
    bool scrollPending = false;
    qsizetype anchor = 0;
    qsizetype cursor = 0;
    bool dragging = false;
    WindowServices *services = nullptr;
};
