#include "timers/commandlogview.h"

#include "app/accessiblefactory.h"
#include "app/windowservices.h"
#include "net/text.h"
#include "platform/shell.h"
#include "timers/commandlogaccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr int margin = 4;
constexpr int tabColumns = 8;

// Kinds of character a double-click word is made of: runs of one kind form a word.
int WordKind(const char *bytes, int length)
{
    const auto value = static_cast<unsigned char>(bytes[0]);
    if (length > 1 || value >= 0x80)
        return 2;
    if (std::isalnum(value) || value == '_')
        return 1;
    if (value <= ' ')
        return 0;
    return 3 + value; // each punctuation mark stands alone
}

bool IsPrintableAscii(char byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

} // namespace

CommandLogView::CommandLogView(QWidget *parent) : QAbstractScrollArea(parent)
{
    InstallAccessibleFactory<CommandLogView, CommandLogAccessible>();
    // The log's own fixed-width face, whose wide characters are exactly two columns; the layout measures
    // every character anyway, so a fallback face lays out just as exactly.
    QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Runs of ASCII are drawn at once; without kerning they take exactly the sum of their advances.
    font.setKerning(false);
    setFont(font);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    scrollTimer.setSingleShot(true);
    connect(&scrollTimer, &QTimer::timeout, this, &CommandLogView::ScrollToEnd);
    sinceScroll.start();
    LayOutAll();
}

QString CommandLogView::toPlainText() const
{
    return PlatformConsoleText(contents);
}

void CommandLogView::Append(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    contents += text;
    LayOutFromLastRow();
    if (contents.size() > capacity)
        DropOldest();
    // Moving the scroll bar and painting cost more than the append itself; one move serves a whole burst
    // of appends, and under a flood the view follows at a steady frame rate instead of after every read.
    if (!scrollTimer.isActive())
        scrollTimer.start(std::max<qint64>(0, scrollFrameMilliseconds - sinceScroll.elapsed()));
}

void CommandLogView::ScrollToEnd()
{
    sinceScroll.start();
    UpdateScrollBar();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void CommandLogView::Clear()
{
    // Memory a flood took goes back too.
    contents = QByteArray();
    blockStarts.assign(1, 0);
    blockStarts.shrink_to_fit();
    skew = 0;
    rowCount = 1;
    lastRowStart = 0;
    anchor = cursor = 0;
    dragging = false;
    ScrollToEnd();
}

QByteArray CommandLogView::RowText(int row) const
{
    if (row < 0 || row >= rowCount)
        return {};
    const RowSpan span = ScanRow(RowStart(row));
    return contents.mid(span.start, span.end - span.start);
}

int CommandLogView::CharacterLength(qsizetype position) const
{
    return PlatformConsoleCharacterLength(contents.constData() + position, contents.size() - position);
}

qreal CommandLogView::Advance(qsizetype position, int length, qreal x) const
{
    const char byte = contents.at(position);
    if (length == 1 && static_cast<unsigned char>(byte) < 0x80) {
        if (byte == '\t') {
            const qreal stop = tabColumns * asciiAdvances[' '];
            return (std::floor(x / stop) + 1) * stop - x;
        }
        return asciiAdvances[static_cast<unsigned char>(byte)];
    }
    quint64 key = quint64(length) << 32;
    for (int i = 0; i < length; ++i)
        key |= quint64(static_cast<unsigned char>(contents.at(position + i))) << (8 * i);
    auto found = advances.constFind(key);
    if (found == advances.constEnd())
        found = advances.insert(
            key, QFontMetricsF(font()).horizontalAdvance(PlatformConsoleText(contents.mid(position, length))));
    return found.value();
}

CommandLogView::RowSpan CommandLogView::ScanRow(qsizetype start) const
{
    const char *bytes = contents.constData();
    const qsizetype size = contents.size();
    const auto endBeforeLineEnd = [&](qsizetype end) {
        while (end > start && bytes[end - 1] == '\r')
            --end;
        return end;
    };
    qreal x = 0;
    qsizetype i = start;
    if (asciiRowLimit > 0) {
        // In a fixed-pitch font a row of printable ASCII holds a known count: no measuring per byte. The
        // advances are whole 64ths of a pixel, so the product equals the sum the loop below would take.
        const qsizetype limit = std::min(size, start + asciiRowLimit);
        while (i < limit && IsPrintableAscii(bytes[i]))
            ++i;
        x = (i - start) * asciiAdvances['x'];
        if (i == start + asciiRowLimit && i < size && IsPrintableAscii(bytes[i]))
            return {start, i, i};
    }
    while (i < size) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        int length = 1;
        qreal advance;
        // Most output is ASCII: its advances come from a table, without a call.
        if (byte < 0x80 && byte != '\t') {
            if (byte == '\n')
                return {start, endBeforeLineEnd(i), i + 1};
            advance = asciiAdvances[byte];
        } else {
            length = CharacterLength(i);
            advance = Advance(i, length, x);
        }
        // A character that would be cut at the right edge begins the next row; one wider than a whole
        // row still has a row of its own.
        if (x > 0 && x + advance > rowWidth)
            return {start, i, i};
        x += advance;
        i += length;
    }
    return {start, endBeforeLineEnd(size), -1};
}

void CommandLogView::LayOutFromLastRow()
{
    // The last row is read again from its start: it is at most one row of the view.
    RowSpan span = ScanRow(lastRowStart);
    while (span.next >= 0) {
        lastRowStart = span.next;
        if ((rowCount + skew) % blockRows == 0)
            blockStarts.push_back(lastRowStart);
        ++rowCount;
        span = ScanRow(lastRowStart);
    }
}

void CommandLogView::LayOutAll()
{
    const QFontMetricsF metrics(font());
    for (int byte = 0; byte < 128; ++byte)
        asciiAdvances[byte] = IsPrintableAscii(static_cast<char>(byte)) ? metrics.horizontalAdvance(QChar(byte)) : 0;
    advances.clear();
    rowHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    ascent = static_cast<int>(std::ceil(metrics.ascent()));
    rowWidth = std::max<qreal>(1, viewport()->width() - 2 * margin);
    // How many printable ASCII characters a row holds when they all have one advance; 0 when they do not.
    asciiRowLimit = 0;
    const qreal pitch = asciiAdvances['x'];
    if (pitch > 0 && std::all_of(asciiAdvances.begin() + 0x20, asciiAdvances.begin() + 0x7F,
                                 [pitch](qreal advance) { return advance == pitch; })) {
        qreal x = 0;
        while (!(x > 0 && x + pitch > rowWidth)) {
            x += pitch;
            ++asciiRowLimit;
        }
    }
    blockStarts.assign(1, 0);
    skew = 0;
    rowCount = 1;
    lastRowStart = 0;
    LayOutFromLastRow();
    UpdateScrollBar();
}

void CommandLogView::DropOldest()
{
    // Drop to seven eighths of the capacity at once, so that a flood pays for dropping rarely; the cut
    // follows a line end when one lies near, otherwise it falls at a row start.
    const qsizetype wanted = contents.size() - capacity + capacity / 8;
    const qsizetype lineEnd = contents.indexOf('\n', wanted);
    qsizetype cut;
    if (lineEnd >= 0 && lineEnd - wanted <= capacity / 8) {
        cut = lineEnd + 1;
    } else {
        const RowSpan span = ScanRow(RowStart(RowOf(wanted)));
        cut = span.next >= 0 ? span.next : span.start;
    }
    const int dropped = RowOf(cut);
    if (dropped <= 0)
        return;
    // The block holding the new first row becomes the first block, beginning at that row.
    const int firstBlock = (dropped + skew) / blockRows;
    skew = (dropped + skew) % blockRows;
    blockStarts.erase(blockStarts.begin(), blockStarts.begin() + firstBlock);
    blockStarts.front() = cut;
    for (qsizetype &start : blockStarts)
        start -= cut;
    rowCount -= dropped;
    lastRowStart -= cut;
    // Moved down in place: the log's memory stays where it is instead of creeping on behind the cut.
    const qsizetype kept = contents.size() - cut;
    char *bytes = contents.data();
    std::memmove(bytes, bytes + cut, kept);
    contents.truncate(kept);
    anchor = std::max<qsizetype>(0, anchor - cut);
    cursor = std::max<qsizetype>(0, cursor - cut);
    // What the reader looks at stays in place unless it went.
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    UpdateScrollBar();
    bar->setValue(std::max(0, value - dropped));
    viewport()->update();
}

qsizetype CommandLogView::RowStart(int row) const
{
    const int block = (row + skew) / blockRows;
    qsizetype start = blockStarts[block];
    for (int r = std::max(0, block * blockRows - skew); r < row; ++r)
        start = ScanRow(start).next;
    return start;
}

int CommandLogView::RowOf(qsizetype position) const
{
    const int block =
        static_cast<int>(std::upper_bound(blockStarts.begin(), blockStarts.end(), position) - blockStarts.begin()) - 1;
    int row = std::max(0, block * blockRows - skew);
    qsizetype start = blockStarts[block];
    while (row + 1 < rowCount) {
        const qsizetype next = ScanRow(start).next;
        if (next < 0 || next > position)
            break;
        start = next;
        ++row;
    }
    return row;
}

qreal CommandLogView::XInRow(qsizetype rowStart, qsizetype position) const
{
    qreal x = 0;
    for (qsizetype i = rowStart; i < position;) {
        const int length = CharacterLength(i);
        x += Advance(i, length, x);
        i += length;
    }
    return x;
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
    bar->setRange(0, std::max(0, rowCount - visible));
}

void CommandLogView::PaintRow(QPainter &painter, const RowSpan &row, qreal top, qreal baseline) const
{
    const QColor text = palette().color(QPalette::Text);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    const qsizetype selectionStart = SelectionStart();
    const qsizetype selectionEnd = SelectionEnd();
    // A selected line end shows as a highlighted space after the row's text.
    const bool lineEndSelected = selectionStart <= row.end && selectionEnd > row.end && row.next > row.end;
    const auto selected = [&](qsizetype i) { return i >= selectionStart && i < selectionEnd; };
    // Printable ASCII is drawn in runs, everything else a character at a time at its own place, so every
    // character stands exactly where the layout measured it.
    QByteArray run;
    qreal runX = 0;
    bool runSelected = false;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        painter.setPen(runSelected ? highlightedText : text);
        painter.drawText(QPointF(margin + runX, baseline), QString::fromLatin1(run));
        run.clear();
    };
    qreal x = 0;
    for (qsizetype i = row.start; i < row.end;) {
        const int length = CharacterLength(i);
        const qreal advance = Advance(i, length, x);
        const bool isSelected = selected(i);
        if (isSelected)
            painter.fillRect(QRectF(margin + x, top, advance, rowHeight), palette().color(QPalette::Highlight));
        const char byte = contents.at(i);
        if (length == 1 && IsPrintableAscii(byte)) {
            if (run.isEmpty() || runSelected != isSelected) {
                flush();
                runX = x;
                runSelected = isSelected;
            }
            run += byte;
        } else {
            flush();
            if (length > 1 || static_cast<unsigned char>(byte) >= 0x80) {
                painter.setPen(isSelected ? highlightedText : text);
                painter.drawText(QPointF(margin + x, baseline), PlatformConsoleText(contents.mid(i, length)));
            }
        }
        x += advance;
        i += length;
    }
    flush();
    if (lineEndSelected)
        painter.fillRect(QRectF(margin + x, top, asciiAdvances[' '], rowHeight), palette().color(QPalette::Highlight));
}

void CommandLogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int first = verticalScrollBar()->value();
    const int last = std::min(rowCount, first + VisibleRows() + 1);
    if (first >= last)
        return;
    qsizetype start = RowStart(first);
    int top = margin;
    for (int row = first; row < last && start >= 0; ++row, top += rowHeight) {
        const RowSpan span = ScanRow(start);
        PaintRow(painter, span, top, top + ascent);
        start = span.next;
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

qsizetype CommandLogView::CharacterStart(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, contents.size());
    // Rows begin between characters, so a walk from the row's start finds the boundaries.
    qsizetype i = RowStart(RowOf(position));
    while (i < contents.size()) {
        const qsizetype next = i + CharacterLength(i);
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
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent changed(this, CommandLogAccessible::TextOffset(contents, SelectionStart()),
                                              CommandLogAccessible::TextOffset(contents, SelectionEnd()));
        QAccessible::updateAccessibility(&changed);
    }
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
    const QString text = PlatformConsoleText(SelectedText());
    if (services)
        services->PutClipboardText(text);
    else
        QGuiApplication::clipboard()->setText(text);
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

QRect CommandLogView::CharacterRect(qsizetype position) const
{
    position = CharacterStart(position);
    const int row = RowOf(position);
    const qsizetype start = RowStart(row);
    const qreal x = XInRow(start, position);
    const qreal width = position < contents.size() && contents.at(position) != '\n'
                            ? Advance(position, CharacterLength(position), x)
                            : 0;
    const int top = margin + (row - verticalScrollBar()->value()) * rowHeight;
    return QRectF(margin + x, top, width, rowHeight).toAlignedRect();
}

QPoint CommandLogView::PointOfPosition(qsizetype position) const
{
    position = CharacterStart(position);
    const int row = RowOf(position);
    const qreal x = margin + XInRow(RowStart(row), position);
    return {static_cast<int>(std::lround(x)),
            margin + (row - verticalScrollBar()->value()) * rowHeight + rowHeight / 2};
}

qsizetype CommandLogView::PositionAt(const QPoint &point) const
{
    const int offset = point.y() - margin;
    const int row = verticalScrollBar()->value() + (offset < 0 ? -1 : offset / rowHeight);
    if (row < 0)
        return 0;
    if (row >= rowCount)
        return contents.size();
    // The boundary nearest the point: past a character's middle means after it.
    const RowSpan span = ScanRow(RowStart(row));
    const qreal target = point.x() - margin;
    qreal x = 0;
    qsizetype i = span.start;
    while (i < span.end) {
        const int length = CharacterLength(i);
        const qreal advance = Advance(i, length, x);
        if (target < x + advance / 2)
            break;
        x += advance;
        i += length;
    }
    return std::min(i, span.end);
}

void CommandLogView::SelectWordAt(qsizetype position)
{
    position = CharacterStart(position);
    if (position >= contents.size())
        return;
    const RowSpan span = ScanRow(RowStart(RowOf(position)));
    if (position >= span.end)
        return;
    const char *bytes = contents.constData();
    const int kind = WordKind(bytes + position, CharacterLength(position));
    // Walk the row once, keeping the start of the run of one kind that holds the position.
    qsizetype runStart = span.start;
    qsizetype i = runStart;
    while (i <= position) {
        const int length = CharacterLength(i);
        if (WordKind(bytes + i, length) != kind)
            runStart = i + length;
        i += length;
    }
    while (i < span.end && WordKind(bytes + i, CharacterLength(i)) == kind)
        i += CharacterLength(i);
    SetSelection(runStart, std::min(i, span.end));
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
