#include "app/pressablelabel.h"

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

void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1String("PressableLabel") && object && object->isWidgetType())
                return new PressableLabelAccessible(static_cast<PressableLabel *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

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
    InstallAccessibleFactory();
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

void PressableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The style's focus colour, as on a focused field, traced just inside the edge so it follows the rounded
    // frames of the pictures.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 7, 7);
}
