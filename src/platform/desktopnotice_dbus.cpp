#include "platform/desktopnotice.h"

#include "platform/desktopbus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

void ShowDesktopNotice(const QString &summary, const QString &body)
{
    QDBusConnection bus = DesktopBusConnection(DesktopBus::Session);
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString id = QString::fromLatin1(desktopApplicationId);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), id);
    // Servers may read the body as markup; a prompt such as "<下班>" must show as typed.
    call << QStringLiteral("Kelvaro") << 0u << id << summary << body.toHtmlEscaped() << QStringList() << hints
         << -1;
    // The answer (the notice's number) is of no use; a bus without the service answers with an error, ignored.
    bus.asyncCall(call);
}
