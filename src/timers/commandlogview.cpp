#include "timers/commandlogview.h"

#include "app/windowservices.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cctype>

namespace {

constexpr int margin = 4;

int ColumnsOf(char byte) { return byte == '\r' ? 0 : IsLeadByte(byte) ? 2 : 1; }
int BytesOf(char byte) { return IsLeadByte(byte) ? 2 : 1; }

// Kinds of character a double-click word is made of: runs of one kind form a word.
int WordKind(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    if (IsLeadByte(byte))
        return 2;
    if (std::isalnum(value) || byte == '_')
        return 1;
    if (value <= ' ')
        return 0;
    return 3 + value; // each punctuation mark stands alone
}

} // namespace

CommandLogView::CommandLogView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A font whose two-byte characters are exactly two columns wide keeps the rows' arithmetic true.
    QFont font(QStringLiteral("WenQuanYi Micro Hei Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    LayOutAll();
}

void CommandLogView::Append(const Text &text)
{
    if (text.isEmpty())
        return;
    const qsizetype from = contents.size();
    contents += text;
    LayOut(from);
    // Moving the scroll bar costs more than the append itself; one move serves a whole burst of appends,
    // and it happens before anything is painted.
    if (scrollPending)
        return;
    scrollPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollPending = false;
            ScrollToEnd();
        },
        Qt::QueuedConnection);
}

void CommandLogView::ScrollToEnd()
{
    UpdateScrollBar();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void CommandLogView::Clear()
{
    contents.clear();
    rowStarts.assign(1, 0);
    lastRowColumns = 0;
    anchor = cursor = 0;
    dragging = false;
    ScrollToEnd();
}

Text CommandLogView::RowText(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const qsizetype start = rowStarts[row];
    qsizetype end = row + 1 < RowCount() ? rowStarts[row + 1] : contents.size();
    while (end > start && (contents.at(end - 1) == '\n' || contents.at(end - 1) == '\r'))
        --end;
    return contents.mid(start, end - start);
}

void CommandLogView::LayOut(qsizetype from)
{
    const char *bytes = contents.constData();
    const qsizetype size = contents.size();
    for (qsizetype i = from; i < size;) {
        const char byte = bytes[i];
        if (byte == '\n') {
            rowStarts.push_back(++i);
            lastRowColumns = 0;
            continue;
        }
        const int width = byte == '\r' ? 0 : IsLeadByte(byte) ? 2 : 1;
        if (lastRowColumns + width > columns && lastRowColumns > 0) {
            rowStarts.push_back(i);
            lastRowColumns = 0;
        }
        lastRowColumns += width;
        i += IsLeadByte(byte) ? 2 : 1;
    }
}

void CommandLogView::LayOutAll()
{
    const QFontMetrics metrics(font());
    columnWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    rowHeight = std::max(1, metrics.lineSpacing());
    columns = std::max(1, (viewport()->width() - 2 * margin) / columnWidth);
    rowStarts.assign(1, 0);
    lastRowColumns = 0;
    LayOut(0);
    UpdateScrollBar();
}

int CommandLogView::VisibleRows() const
{
    return std::max(1, (viewport()->height() - 2 * margin) / rowHeight);
}

void CommandLogView::UpdateScrollBar()
{
    const int visible = VisibleRows();
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    bar->setRange(0, std::max(0, RowCount() - visible));
}

void CommandLogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QColor text = palette().color(QPalette::Text);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    painter.setPen(text);
    const QFontMetrics metrics(font());
    const int first = verticalScrollBar()->value();
    const int last = std::min(RowCount(), first + VisibleRows() + 1);
    const qsizetype selectionStart = SelectionStart();
    const qsizetype selectionEnd = SelectionEnd();
    int top = margin;
    for (int row = first; row < last; ++row, top += rowHeight) {
        const int baseline = top + metrics.ascent();
        const qsizetype start = rowStarts[row];
        const qsizetype next = row + 1 < RowCount() ? rowStarts[row + 1] : contents.size();
        if (selectionStart >= selectionEnd || selectionEnd <= start || selectionStart >= next) {
            painter.drawText(margin, baseline, AnsiToQString(RowText(row)));
            continue;
        }
        // A selected row is drawn in three pieces, the middle one on the highlight, each at its own columns.
        const qsizetype end = RowEnd(row);
        const qsizetype from = std::clamp(selectionStart, start, end);
        const qsizetype to = std::clamp(selectionEnd, start, end);
        const int fromColumn = ColumnsBetween(start, from);
        const int toColumn = fromColumn + ColumnsBetween(from, to);
        // A selected line end shows as one more highlighted column.
        const int markColumns = selectionEnd > end && end < next ? 1 : 0;
        painter.fillRect(margin + fromColumn * columnWidth, top, (toColumn - fromColumn + markColumns) * columnWidth,
                         rowHeight, highlight);
        painter.drawText(margin, baseline, AnsiToQString(contents.mid(start, from - start)));
        painter.setPen(highlightedText);
        painter.drawText(margin + fromColumn * columnWidth, baseline, AnsiToQString(contents.mid(from, to - from)));
        painter.setPen(text);
        painter.drawText(margin + toColumn * columnWidth, baseline, AnsiToQString(contents.mid(to, end - to)));
    }
}

void CommandLogView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    LayOutAll();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CommandLogView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void CommandLogView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        LayOutAll();
}

int CommandLogView::RowOf(qsizetype position) const
{
    return static_cast<int>(std::upper_bound(rowStarts.begin(), rowStarts.end(), position) - rowStarts.begin()) - 1;
}

qsizetype CommandLogView::RowEnd(int row) const
{
    const qsizetype start = rowStarts[row];
    qsizetype end = row + 1 < RowCount() ? rowStarts[row + 1] : contents.size();
    while (end > start && (contents.at(end - 1) == '\n' || contents.at(end - 1) == '\r'))
        --end;
    return end;
}

int CommandLogView::ColumnsBetween(qsizetype from, qsizetype to) const
{
    int count = 0;
    for (qsizetype i = from; i < to; i += BytesOf(contents.at(i)))
        count += ColumnsOf(contents.at(i));
    return count;
}

qsizetype CommandLogView::CharacterStart(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, contents.size());
    // Rows begin between characters, so a walk from the row's start finds the boundaries.
    qsizetype i = rowStarts[RowOf(position)];
    while (i < contents.size()) {
        const qsizetype next = i + BytesOf(contents.at(i));
        if (next > position)
            break;
        i = next;
    }
    return std::min(i, position);
}

void CommandLogView::SetSelection(qsizetype newAnchor, qsizetype newCursor)
{
    if (newAnchor == anchor && newCursor == cursor)
        return;
    anchor = newAnchor;
    cursor = newCursor;
    viewport()->update();
}

void CommandLogView::Select(qsizetype from, qsizetype to)
{
    SetSelection(CharacterStart(from), CharacterStart(to));
}

void CommandLogView::SelectAll()
{
    SetSelection(0, contents.size());
}

void CommandLogView::Copy()
{
    if (!HasSelection())
        return;
    const Text text = SelectedText();
    if (services)
        services->PutClipboardText(text);
    else
        QGuiApplication::clipboard()->setText(AnsiToQString(text));
}

std::unique_ptr<QMenu> CommandLogView::CreateContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    QAction *copy = menu->addAction(AnsiToQString(Ansi("复制")), this, &CommandLogView::Copy);
    copy->setEnabled(HasSelection());
    QAction *selectAll = menu->addAction(AnsiToQString(Ansi("全选")), this, &CommandLogView::SelectAll);
    selectAll->setEnabled(!contents.isEmpty());
    return menu;
}

QPoint CommandLogView::PointOfPosition(qsizetype position) const
{
    position = CharacterStart(position);
    const int row = RowOf(position);
    const int x = margin + ColumnsBetween(rowStarts[row], position) * columnWidth;
    return {x, margin + (row - verticalScrollBar()->value()) * rowHeight + rowHeight / 2};
}

qsizetype CommandLogView::PositionAt(const QPoint &point) const
{
    const int offset = point.y() - margin;
    const int row = verticalScrollBar()->value() + (offset < 0 ? -1 : offset / rowHeight);
    if (row < 0)
        return 0;
    if (row >= RowCount())
        return contents.size();
    // The boundary nearest the point: past a character's middle means after it.
    const qsizetype end = RowEnd(row);
    const int x = point.x() - margin;
    int column = 0;
    qsizetype i = rowStarts[row];
    while (i < end) {
        const int width = ColumnsOf(contents.at(i));
        if (2 * x < (2 * column + width) * columnWidth)
            break;
        column += width;
        i += BytesOf(contents.at(i));
    }
    return std::min(i, end);
}

void CommandLogView::SelectWordAt(qsizetype position)
{
    position = CharacterStart(position);
    if (position >= contents.size())
        return;
    const int row = RowOf(position);
    const qsizetype end = RowEnd(row);
    if (position >= end)
        return;
    const int kind = WordKind(contents.at(position));
    // Walk the row once, keeping the start of the run of one kind that holds the position.
    qsizetype runStart = rowStarts[row];
    qsizetype i = runStart;
    while (i <= position) {
        if (WordKind(contents.at(i)) != kind)
            runStart = i + BytesOf(contents.at(i));
        i += BytesOf(contents.at(i));
    }
    while (i < end && WordKind(contents.at(i)) == kind)
        i += BytesOf(contents.at(i));
    SetSelection(runStart, std::min(i, end));
}

bool CommandLogView::event(QEvent *event)
{
    // The log's own copy and select-all win over any shortcut of the window using the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CommandLogView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        Copy();
    else if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void CommandLogView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qsizetype position = PositionAt(event->position().toPoint());
    SetSelection(event->modifiers() & Qt::ShiftModifier ? anchor : position, position);
    dragging = true;
}

void CommandLogView::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging past the top or bottom edge reads on, a row per move.
    const QPoint point = event->position().toPoint();
    QScrollBar *bar = verticalScrollBar();
    if (point.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (point.y() >= viewport()->height())
        bar->setValue(bar->value() + 1);
    SetSelection(anchor, PositionAt(point));
}

void CommandLogView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    event->accept();
}

void CommandLogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    SelectWordAt(PositionAt(event->position().toPoint()));
    dragging = false;
}

void CommandLogView::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = CreateContextMenu();
    menu->exec(event->globalPos());
}
