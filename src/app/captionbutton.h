#pragma once

#include <QPushButton>

// A push button whose caption, when it is too wide for one line but the button is tall enough for more,
// wraps between characters instead of being clipped (a 48 px button with five Chinese characters).
class CaptionButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The room the style leaves for the caption.
    QRect CaptionRoom() const;
    // The caption as drawn: one line when it fits, else broken where it must.
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
