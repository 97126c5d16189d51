#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

class QMenu;
class QPainter;
class WindowServices;

// The developer timer's command log: a read-only, several-line view with a vertical scroll bar that only
// grows at its end. It keeps the interpreter's output as the console's bytes and lays it out with the font's
// real advances, so megabytes of output cost little more than their bytes and appending stays cheap however
// long the log gets. Long lines wrap. Beyond its capacity the oldest lines are dropped.
// Text can be selected as in a read-only edit box: press and drag, shift+click, double-click for a word,
// Ctrl+A, and copied with Ctrl+C or the context menu. The selection is a pair of byte indexes that always
// fall between characters; appends only add bytes after them, so the selection survives them.
class CommandLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Tens of megabytes: far more than anyone scrolls back through, small enough to stay responsive.
    static constexpr qsizetype defaultCapacity = qsizetype(32) << 20;

    explicit CommandLogView(QWidget *parent = nullptr);

    // Puts the console text at the end; it is scrolled into view at the next frame. Whole characters are
    // expected: the interpreter's pieces never end inside one.
    void Append(const QByteArray &text);
    void Clear();

    const QByteArray &Contents() const { return contents; }
    QString toPlainText() const;
    // Rows as laid out now, and the bytes of one of them without its line end.
    int RowCount() const { return rowCount; }
    QByteArray RowText(int row) const;
    // The room a row has for its characters, in pixels.
    qreal RowWidth() const { return rowWidth; }
    // The most bytes kept; a smaller capacity drops the oldest lines at the next append.
    qsizetype Capacity() const { return capacity; }
    void SetCapacity(qsizetype bytes) { capacity = std::max<qsizetype>(bytes, 1); }

    // Selection as byte indexes into Contents(), start <= end; start == end when nothing is selected.
    qsizetype SelectionStart() const { return std::min(anchor, cursor); }
    qsizetype SelectionEnd() const { return std::max(anchor, cursor); }
    bool HasSelection() const { return anchor != cursor; }
    QByteArray SelectedText() const { return contents.mid(SelectionStart(), SelectionEnd() - SelectionStart()); }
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
    // Where the character at a byte index is drawn, in viewport coordinates.
    QRect CharacterRect(qsizetype position) const;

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
    // One row: its first byte, its end before any line end, and where the next row begins (-1: none).
    struct RowSpan {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype next = -1;
    };

    // Rows from the last one on, over bytes appended since.
    void LayOutFromLastRow();
    void LayOutAll();
    // Drops the oldest lines once the log holds more than its capacity.
    void DropOldest();
    int VisibleRows() const;
    void UpdateScrollBar();
    void ScrollToEnd();

    int CharacterLength(qsizetype position) const;
    // Advance of the character of length bytes at a byte index, drawn at x within its row.
    qreal Advance(qsizetype position, int length, qreal x) const;
    RowSpan ScanRow(qsizetype start) const;
    qsizetype RowStart(int row) const;
    int RowOf(qsizetype position) const;
    // Horizontal offset of a byte index from the start of its row.
    qreal XInRow(qsizetype rowStart, qsizetype position) const;
    void PaintRow(QPainter &painter, const RowSpan &row, qreal top, qreal baseline) const;
    qsizetype CharacterStart(qsizetype position) const;
    void SelectWordAt(qsizetype position);
    void SetSelection(qsizetype newAnchor, qsizetype newCursor);

    QByteArray contents;
    qsizetype capacity = defaultCapacity;
    // The row index keeps the start of every blockRows-th row only; the rows between are found again from
    // there, which is cheap, so the index costs a fraction of a byte per row. Block i begins at row
    // max(0, i * blockRows - skew): after the oldest lines go, the first block may be short.
    static constexpr int blockRows = 32;
    std::vector<qsizetype> blockStarts{0};
    int skew = 0;
    int rowCount = 1;
    qsizetype lastRowStart = 0;

    qreal rowWidth = 1;
    int rowHeight = 1;
    int ascent = 0;
    std::array<qreal, 128> asciiAdvances{};
    qsizetype asciiRowLimit = 0;
    // Advances of other characters, by their bytes, measured once.
    mutable QHash<quint64, qreal> advances;

    // Frames of a view following a flood: at most one scroll and paint per this many milliseconds.
    static constexpr int scrollFrameMilliseconds = 40;
    QTimer scrollTimer;
    QElapsedTimer sinceScroll;
    qsizetype anchor = 0;
    qsizetype cursor = 0;
    bool dragging = false;
    WindowServices *services = nullptr;
};
