#include "timers/commandlogview.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int margin = 4;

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
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(font());
    const int first = verticalScrollBar()->value();
    const int last = std::min(RowCount(), first + VisibleRows() + 1);
    int baseline = margin + metrics.ascent();
    for (int row = first; row < last; ++row, baseline += rowHeight)
        painter.drawText(margin, baseline, AnsiToQString(RowText(row)));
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
