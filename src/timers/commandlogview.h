#pragma once

#include "net/text.h"

#include <QAbstractScrollArea>

#include <vector>

// The developer timer's command log: a read-only, several-line view with a vertical scroll bar that only
// grows at its end. It keeps the text as the program's bytes and lays it out in fixed-width rows, two
// columns for a two-byte character, so megabytes of interpreter output cost little more than their bytes
// and appending stays cheap however long the log gets. Long lines wrap.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

private:
    // Continues the layout over contents from byte index from.
    void LayOut(qsizetype from);
    void LayOutAll();
    int VisibleRows() const;
    void UpdateScrollBar();
    void ScrollToEnd();

    Text contents;
    // Byte index where each row begins; the first row begins at 0 even in an empty log.
    std::vector<qsizetype> rowStarts{0};
    // Columns already used by the last row.
    int lastRowColumns = 0;
    int columns = 1;
    int columnWidth = 1;
    int rowHeight = 1;
    bool scrollPending = false;
};
