/*
 * Shows a CommandLogView to assistive technologies as read-only text, translating between byte
 * positions in the view's console bytes and offsets into the UTF-16 text that PlatformConsoleText
 * makes of them. Requests convert offsets to byte positions with BytePosition and hand them to the
 * view's Select; reports convert byte positions back with TextOffset. There is one selection,
 * index 0, and the cursor is its end.
 */
#include "timers/commandlogaccessible.h"

#include "platform/shell.h"
#include "timers/commandlogview.h"

#include <QScrollBar>

CommandLogAccessible::CommandLogAccessible(CommandLogView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

CommandLogView *CommandLogAccessible::View() const
{
    return static_cast<CommandLogView *>(widget());
}

int CommandLogAccessible::TextOffset(const QByteArray &bytes, qsizetype position)
{
    // Converts the whole prefix on every call, so the cost grows with the position.
    return static_cast<int>(PlatformConsoleText(bytes.left(position)).size());
}

qsizetype CommandLogAccessible::BytePosition(const QByteArray &bytes, int offset)
{
    qsizetype i = 0;
    int units = 0;
    // Each character adds its UTF-16 length, ASCII bytes 1 without converting. An offset that
    // falls inside a character's units lands after that character, and one past the end gives
    // bytes.size().
    while (i < bytes.size() && units < offset) {
        const int length = PlatformConsoleCharacterLength(bytes.constData() + i, bytes.size() - i);
        units += length == 1 && static_cast<unsigned char>(bytes.at(i)) < 0x80
                     ? 1
                     : static_cast<int>(PlatformConsoleText(bytes.mid(i, length)).size());
        i += length;
    }
    return i;
}

void *CommandLogAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CommandLogAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return View()->toPlainText();
    return QAccessibleWidget::text(type);
}

QAccessible::State CommandLogAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void CommandLogAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // With no selection, or for any index but 0, the range reported is 0 to 0.
    if (selectionIndex != 0 || !View()->HasSelection())
        return;
    *startOffset = TextOffset(View()->Contents(), View()->SelectionStart());
    *endOffset = TextOffset(View()->Contents(), View()->SelectionEnd());
}

int CommandLogAccessible::selectionCount() const
{
    return View()->HasSelection() ? 1 : 0;
}

void CommandLogAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void CommandLogAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection to its end, where the cursor stays.
    if (selectionIndex == 0)
        View()->Select(View()->SelectionEnd(), View()->SelectionEnd());
}

void CommandLogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const QByteArray &bytes = View()->Contents();
    View()->Select(BytePosition(bytes, startOffset), BytePosition(bytes, endOffset));
}

int CommandLogAccessible::cursorPosition() const
{
    return TextOffset(View()->Contents(), View()->SelectionEnd());
}

void CommandLogAccessible::setCursorPosition(int position)
{
    const qsizetype at = BytePosition(View()->Contents(), position);
    View()->Select(at, at);
}

QString CommandLogAccessible::text(int startOffset, int endOffset) const
{
    // Both this and characterCount convert the whole log again on each call.
    return View()->toPlainText().mid(startOffset, endOffset - startOffset);
}

int CommandLogAccessible::characterCount() const
{
    return static_cast<int>(View()->toPlainText().size());
}

QRect CommandLogAccessible::characterRect(int offset) const
{
    const QRect rect = View()->CharacterRect(BytePosition(View()->Contents(), offset));
    // The view measures in viewport coordinates; the interface reports screen coordinates.
    return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int CommandLogAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = View()->viewport()->mapFromGlobal(point);
    return TextOffset(View()->Contents(), View()->PositionAt(local));
}

void CommandLogAccessible::scrollToSubstring(int startIndex, int)
{
    CommandLogView *view = View();
    const QRect rect = view->CharacterRect(BytePosition(view->Contents(), startIndex));
    if (rect.top() < 0 || rect.bottom() >= view->viewport()->height()) {
        QScrollBar *bar = view->verticalScrollBar();
        // Moves by whole rows: a top of -48 with a row height of 16 moves the bar up by 3. The max
        // guards against a zero height.
        bar->setValue(bar->value() + rect.top() / std::max(1, rect.height()));
    }
}

QString CommandLogAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    // The log has no formatting, so the attribute range is empty at the offset.
    return {};
}
