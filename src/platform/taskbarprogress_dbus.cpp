#include "platform/taskbarprogress.h"

#include "platform/desktopbus.h"
#include "platform/desktopnotice.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace {

void SendUpdate(QDBusConnection &bus, const QVariantMap &properties)
{
    if (!bus.isConnected())
        return;
    // Task managers and docks listen to this signal from any object; they match the entry by the desktop
    // entry's id.
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/org/kelvaro/Kelvaro/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    update << QStringLiteral("application://%1.desktop").arg(QString::fromLatin1(desktopApplicationId))
           << properties;
    bus.send(update);
}

} // namespace

struct TaskbarProgress::Link {
    QDBusConnection bus;
};

TaskbarProgress::TaskbarProgress() = default;

TaskbarProgress::~TaskbarProgress() { Hide(); }

void TaskbarProgress::Show(double fraction)
{
    fraction = qBound(0.0, fraction, 1.0);
    if (visible && fraction == shown)
        return;
    if (!visible)
        link = std::make_unique<Link>(Link{DesktopBusConnection(DesktopBus::Session)});
    visible = true;
    shown = fraction;
    SendUpdate(link->bus, {{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
}

void TaskbarProgress::Hide()
{
    if (!visible)
        return;
    visible = false;
    SendUpdate(link->bus, {{QStringLiteral("progress-visible"), false}});
}
