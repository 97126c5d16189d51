#pragma once

#include <QAccessible>
#include <QObject>

// Makes screen readers get an Accessible (constructed from the widget) for every Widget and every class derived
// from it, in place of Qt's generic interface. Installed once per pair, at the first call.
template <typename Widget, typename Accessible> void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString &className, QObject *object) -> QAccessibleInterface * {
            if (className == QLatin1String(Widget::staticMetaObject.className()) && object && object->isWidgetType())
                return new Accessible(static_cast<Widget *>(object));
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}
