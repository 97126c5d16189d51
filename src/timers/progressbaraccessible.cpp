/*
 * Replaces Qt's accessibility interface for every QProgressBar. Install registers a factory that
 * answers only for progress bar widgets and returns nullptr otherwise, so Qt falls back to its
 * usual interfaces. The interface exposes the value interface and answers value and description
 * queries with the bar's text.
 */
#include "timers/progressbaraccessible.h"

#include <QProgressBar>

ProgressBarAccessible::ProgressBarAccessible(QProgressBar *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

void ProgressBarAccessible::Install()
{
    // A function-local static is initialised once, even across threads, so repeated Install calls
    // register a single factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            // The factory receives the object's class name; a subclass reports its own name and is
            // not matched here.
            if (className == QLatin1String("QProgressBar") && object && object->isWidgetType())
                return new ProgressBarAccessible(static_cast<QProgressBar *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

void *ProgressBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ProgressBarAccessible::text(QAccessible::Text type) const
{
    // The description is filled in only when empty, so a description set on the bar always wins.
    if (type == QAccessible::Value || (type == QAccessible::Description && Bar()->accessibleDescription().isEmpty()))
        return Bar()->text();
    return QAccessibleWidget::text(type);
}

QVariant ProgressBarAccessible::currentValue() const { return Bar()->value(); }

// A progress bar is shown, never set by its reader.
void ProgressBarAccessible::setCurrentValue(const QVariant &) {}

QVariant ProgressBarAccessible::maximumValue() const { return Bar()->maximum(); }

QVariant ProgressBarAccessible::minimumValue() const { return Bar()->minimum(); }

QVariant ProgressBarAccessible::minimumStepSize() const { return 0; }

QProgressBar *ProgressBarAccessible::Bar() const { return static_cast<QProgressBar *>(widget()); }
