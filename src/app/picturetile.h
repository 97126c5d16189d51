#pragma once

#include "app/pressablelabel.h"
#include "net/text.h"

// One of the launcher's pictures: opens its window when the left mouse button is pressed on it, or from the
// keyboard once it has the focus.
class PictureTile : public PressableLabel {
    Q_OBJECT
public:
    PictureTile(const QString &pictureFile, const Text &caption, QWidget *parent);
};
