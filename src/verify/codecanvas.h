#pragma once

#include "app/pressablelabel.h"
#include "verify/canvas.h"

#include <QPixmap>

#include <functional>

// The verification window's drawing canvas: a picture that keeps what was drawn on it, with a text position,
// a pen and a font. It reports mouse moves over it; a left-button release over it, or Space or Return while it
// has the focus, runs onActivated.
class CodeCanvas : public PressableLabel, public Canvas {
    Q_OBJECT
public:
    CodeCanvas(int width, int height, QWidget *parent = nullptr);

    void Clear() override;
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void WriteLine(const Text &text) override;

    // What has been drawn so far.
    QImage Picture() const;

    std::function<void()> onMouseMoved;

    static constexpr QRgb background = 0xFFFFFFFF;
    static constexpr QRgb pen = 0xFF404040;
    static constexpr QRgb ink = 0xFF000000;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void Show();

    QPixmap picture;
    int textTop = 0;
};
