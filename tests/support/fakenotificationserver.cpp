/*
 * Stands in for the desktop notification service on a test bus. Its slots are exported at the
 * standard path on a connection named after the object. Notify appends each request to notices and
 * returns the new size, so the first notice gets 1. CloseNotification and InvokeAction answer with
 * the signals a real service emits, and SendSignal sends them on that same connection.
 */
#include "support/fakenotificationserver.h"

#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMessage>

FakeNotificationServer::FakeNotificationServer(const QString &busAddress, bool offersActions)
    : connectionName(QStringLiteral("fake notifications %1").arg(quintptr(this))), offersActions(offersActions)
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    registered = bus.isConnected() &&
                 bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() { LeaveBus(*this, connectionName, QStringLiteral("/org/freedesktop/Notifications")); }

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    notices.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    // Ids come from the list's size, so replacesId is only recorded. A call that replaces an
    // earlier notice still gets a new number; for example, the third Notify returns 3 whatever
    // replacesId it passed.
    return uint(notices.size());
}

QStringList FakeNotificationServer::GetCapabilities()
{
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    if (offersActions)
        capabilities << QStringLiteral("actions");
    return capabilities;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    // The id is recorded and the closed signal sent even for an id that was never handed out.
    closeCalls.append(id);
    // Reason 3: closed by a call to CloseNotification.
    SendSignal(QStringLiteral("NotificationClosed"), {id, 3u});
}

void FakeNotificationServer::InvokeAction(uint id, const QString &action)
{
    // ActionInvoked goes out before NotificationClosed, so a client that stops listening on close
    // has already received the action.
    SendSignal(QStringLiteral("ActionInvoked"), {id, action});
    // Reason 2: dismissed by the user.
    SendSignal(QStringLiteral("NotificationClosed"), {id, 2u});
}

void FakeNotificationServer::SendSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"), name);
    message.setArguments(arguments);
    // Building a connection from a name refers to the one the constructor opened under it, which
    // is the connection owning the service name.
    QDBusConnection(connectionName).send(message);
}
