/*
 * Implements the Canvas operations on an off-screen pixmap that keeps everything drawn. Clear
 * fills it and resets the text position, while Arc and WriteLine each paint onto it with their own
 * painter. Every operation ends by handing the pixmap to the label, so the widget shows the
 * current picture. Mouse moves reach onMouseMoved before the label's own handling.
 */
#include "verify/codecanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <numbers>

CodeCanvas::CodeCanvas(int width, int height, QWidget *parent)
    : PressableLabel(parent, MouseTrigger::Release), picture(width, height)
{
    setFixedSize(width, height);
    // Without tracking, mouse moves would reach mouseMoveEvent only while a button is held.
    setMouseTracking(true);
    // "微软雅黑" where it is installed, a CJK sans-serif look-alike elsewhere.
    QFont font;
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(21);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    setFont(font);
    Clear();
}

void CodeCanvas::Clear()
{
    picture.fill(QColor::fromRgba(background));
    textTop = 0;
    Show();
}

void CodeCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    // A box with zero width or height, as when x1 equals x2, draws nothing.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF centre = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // The painter's angles are those of the ellipse's parameter, counter-clockwise with y pointing up; the
    // ray towards a point meets the ellipse where the parameter is atan2(-dy / ry, dx / rx).
    const auto angle = [&](int x, int y) {
        const double degrees = std::atan2(-(y - centre.y()) / ry, (x - centre.x()) / rx) * 180 / std::numbers::pi;
        return degrees < 0 ? degrees + 360 : degrees;
    };
    // In the box (0,0)-(88,32) the centre is (44,16), rx 44 and ry 16; a ray towards (88,16) gives
    // 0° and one towards (44,0) gives 90°, so drawArc receives 0 and 1440 in sixteenths of a
    // degree.
    const double start = angle(x3, y3);
    double span = angle(x4, y4) - start;
    if (span <= 0)
        span += 360; // equal rays give the whole ellipse
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgba(pen));
    painter.drawArc(box, qRound(start * 16), qRound(span * 16));
    painter.end();
    Show();
}

void CodeCanvas::WriteLine(const Text &text)
{
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setPen(QColor::fromRgba(ink));
    const QFontMetrics metrics(font());
    // The text's top sits at textTop, so the baseline is one ascent lower.
    painter.drawText(QPointF(0, textTop + metrics.ascent()), AnsiToQString(text));
    painter.end();
    textTop += metrics.height();
    Show();
}

QImage CodeCanvas::Picture() const
{
    return picture.toImage();
}

void CodeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (onMouseMoved)
        onMouseMoved();
    PressableLabel::mouseMoveEvent(event);
}

void CodeCanvas::Show()
{
    setPixmap(picture);
}
