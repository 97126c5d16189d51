#include "app/pressablelabel.h"

#include "app/accessiblefactory.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// What screen readers and automation clients get: a button (or link) with a press action.
class PressableLabelAccessible : public QAccessibleWidget {
public:
    explicit PressableLabelAccessible(PressableLabel *label) : QAccessibleWidget(label, label->AccessibleRole()) {}

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // The action may open a modal window; it runs after the accessibility call has returned, as a button's
        // animated click does.
        QPointer<PressableLabel> label = static_cast<PressableLabel *>(widget());
        QTimer::singleShot(0, label, [label] { label->Activate(); });
    }
};

bool IsActivationKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return true;
    default:
        return false;
    }
}

} // namespace

PressableLabel::PressableLabel(QWidget *parent, MouseTrigger trigger, QAccessible::Role role)
    : QLabel(parent), trigger(trigger), role(role)
{
    InstallAccessibleFactory<PressableLabel, PressableLabelAccessible>();
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click does not move the focus, so the mouse sees the window as it always was.
    setFocusPolicy(Qt::TabFocus);
}

void PressableLabel::Activate()
{
    if (onActivated)
        onActivated();
}

void PressableLabel::mousePressEvent(QMouseEvent *event)
{
    if (trigger == MouseTrigger::Press && event->button() == Qt::LeftButton)
        Activate();
    QLabel::mousePressEvent(event);
}

void PressableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (trigger == MouseTrigger::Release && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        Activate();
    QLabel::mouseReleaseEvent(event);
}

void PressableLabel::keyPressEvent(QKeyEvent *event)
{
    // A held key acts once: the action may open a window, and repeats would queue behind it.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (IsActivationKey(event) && modifiers == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat())
            Activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PressableLabel::focusInEvent(QFocusEvent *event)
{
    UnderlineText(true);
    QLabel::focusInEvent(event);
}

void PressableLabel::focusOutEvent(QFocusEvent *event)
{
    UnderlineText(false);
    QLabel::focusOutEvent(event);
}

void PressableLabel::UnderlineText(bool underline)
{
    // A text reaches its edges, where a ring would cover it: the focused text is underlined, as a link is.
    if (!pixmap().isNull() || font().underline() == underline)
        return;
    QFont underlined = font();
    underlined.setUnderline(underline);
    setFont(underlined);
}

void PressableLabel::paintEvent(QPaintEvent *event)
{
    // The style's focus colour, as on a focused field, tints the label.
    const bool focused = hasFocus();
    const QColor focus = palette().color(QPalette::Highlight);
    QColor tint = focus;
    tint.setAlpha(40);
    const bool picture = !pixmap().isNull();
    if (focused && !picture) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }
    QLabel::paintEvent(event);
    if (!focused || !picture)
        return;
    // A picture gets a ring on its own rounded frame, with a light halo inside so that it stands out on a frame
    // of any colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focus.darker(130), 3));
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3.75, 3.75, -3.75, -3.75), 5, 5);
}
