#pragma once

#include <QAccessibleWidget>

class CommandLogView;

// What screen readers get of the command log: a read-only, several-line text with its selection. Offsets
// count the characters of the shown text (UTF-16 units), as assistive technologies expect.
class CommandLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CommandLogAccessible(CommandLogView *view);

    // The offset in the shown text of a byte index into the console bytes, and back.
    static int TextOffset(const QByteArray &bytes, qsizetype position);
    static qsizetype BytePosition(const QByteArray &bytes, int offset);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    CommandLogView *View() const;
};
