/*
 * Loads the tile's picture, stretched to fill the label, and uses its caption as accessible name
 * and tooltip.
 */
#include "app/picturetile.h"

#include <QPixmap>

PictureTile::PictureTile(const QString &pictureFile, const Text &caption, QWidget *parent) : PressableLabel(parent)
{
    setPixmap(QPixmap(pictureFile));
    setScaledContents(true);
    setAccessibleName(AnsiToQString(caption));
    setToolTip(AnsiToQString(caption));
}
