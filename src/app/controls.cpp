#include "app/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

QLabel *MakeLabel(const Text &caption, QRect geometry, QWidget *parent, LabelStyle style)
{
    auto *label = new QLabel(AnsiToQString(caption), parent);
    label->setGeometry(geometry);
    if (style.transparent)
        label->setAttribute(Qt::WA_TranslucentBackground);
    if (style.pixelSize > 0) {
        QFont font = label->font();
        font.setPixelSize(style.pixelSize);
        font.setBold(style.bold);
        label->setFont(font);
    }
    label->setAccessibleName(label->text());
    return label;
}

QPushButton *MakeButton(const Text &caption, QRect geometry, QWidget *parent, bool autoDefault)
{
    auto *button = new QPushButton(AnsiToQString(caption), parent);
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
