#pragma once

#include "net/text.h"

#include <QLineEdit>
#include <QRect>

class QLabel;
class QObject;
class QPushButton;
class QTimer;
class QWidget;

// How a caption label is drawn.
struct LabelStyle {
    // Lets the window's background show through, as on the pictured windows.
    bool transparent = true;
    // 0 keeps the inherited font; otherwise the font gets this pixel size and the weight below.
    int pixelSize = 0;
    bool bold = false;
};

// A label named by its caption, for screen readers and tests.
QLabel *MakeLabel(const Text &caption, QRect geometry, QWidget *parent, LabelStyle style = {});

// A label showing a value that the program changes (a version, a formula): screen readers hear its current
// text as its name and its role as its description.
QLabel *MakeValueLabel(const Text &role, const Text &text, QRect geometry, QWidget *parent, LabelStyle style = {});

// A button named by its caption, wrapped onto more lines where one is too narrow. Without autoDefault, Enter
// in a field never presses a button of the window.
QPushButton *MakeButton(const Text &caption, QRect geometry, QWidget *parent, bool autoDefault = false);

// An empty field named by its role; Edit is QLineEdit or a field derived from it.
template <typename Edit = QLineEdit> Edit *MakeField(const Text &role, QRect geometry, QWidget *parent)
{
    auto *field = new Edit(parent);
    field->setGeometry(geometry);
    field->setAccessibleName(AnsiToQString(role));
    return field;
}

// A stopped timer ticking every second; precise, since a coarse timer may drift 5% and a countdown cannot.
QTimer *MakeSecondTimer(QObject *parent);
