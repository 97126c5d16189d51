#include "app/captionbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

QRect CaptionButton::CaptionRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

QString CaptionButton::ShownCaption() const
{
    const QString caption = text();
    const QRect room = CaptionRoom();
    const QFontMetrics metrics = fontMetrics();
    if (metrics.horizontalAdvance(caption) <= room.width() || caption.contains(QLatin1Char('\n')))
        return caption;
    // Chinese breaks between any two characters; the layout follows the line-breaking rules for the rest.
    QTextLayout layout(caption, font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        lines.append(caption.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void CaptionButton::paintEvent(QPaintEvent *event)
{
    const QString shown = ShownCaption();
    if (shown == text()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style draws a multi-line caption centred, line by line; the button keeps its one-line text for
    // screen readers and for whoever reads it.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shown;
    painter.drawControl(QStyle::CE_PushButton, option);
}
