#include "app/picturetile.h"

#include <QMouseEvent>
#include <QPixmap>

PictureTile::PictureTile(const QString &pictureFile, const Text &caption, QWidget *parent) : QLabel(parent)
{
    setPixmap(QPixmap(pictureFile));
    setScaledContents(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(AnsiToQString(caption));
    setToolTip(AnsiToQString(caption));
}

void PictureTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onPressed)
        onPressed();
    QLabel::mousePressEvent(event);
}
