#pragma once

#include "net/text.h"

#include <QLabel>

#include <functional>

// A picture that acts when the left mouse button is pressed on it; it takes no keyboard focus.
class PictureTile : public QLabel {
    Q_OBJECT
public:
    PictureTile(const QString &pictureFile, const Text &caption, QWidget *parent);

    std::function<void()> onPressed;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
