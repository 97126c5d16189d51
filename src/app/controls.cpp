/*
 * Factories that create a control on a parent, set its exact geometry and give it an accessible
 * name. MakeValueLabel builds on MakeLabel and then replaces the name with a description.
 * MakeButton makes a CaptionButton, so a caption too wide for the button wraps instead of being
 * clipped.
 */
#include "app/controls.h"

#include "app/captionbutton.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

QLabel *MakeLabel(const Text &caption, QRect geometry, QWidget *parent, LabelStyle style)
{
    auto *label = new QLabel(AnsiToQString(caption), parent);
    label->setGeometry(geometry);
    if (style.transparent)
        label->setAttribute(Qt::WA_TranslucentBackground);
    // Bold takes effect only together with a pixel size: a style with bold set but pixelSize 0
    // keeps the inherited font unchanged.
    if (style.pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(style.pixelSize);
        font.setBold(style.bold);
        label->setFont(font);
    }
    // The name is taken from the converted text, so it matches what is shown.
    label->setAccessibleName(label->text());
    return label;
}

QLabel *MakeValueLabel(const Text &role, const Text &text, QRect geometry, QWidget *parent, LabelStyle style)
{
    QLabel *label = MakeLabel(text, geometry, parent, style);
    // Without a name of its own a label is named by its text, and changing the text tells screen readers.
    label->setAccessibleName(QString());
    label->setAccessibleDescription(AnsiToQString(role));
    return label;
}

QPushButton *MakeButton(const Text &caption, QRect geometry, QWidget *parent, bool autoDefault)
{
    // Returned as a QPushButton, but painted by CaptionButton.
    auto *button = new CaptionButton(AnsiToQString(caption), parent);
    button->setGeometry(geometry);
    button->setAccessibleName(button->text());
    button->setAutoDefault(autoDefault);
    return button;
}

QTimer *MakeSecondTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(1000);
    return timer;
}
