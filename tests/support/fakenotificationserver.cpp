#include "support/fakenotificationserver.h"

#include <QDBusConnection>

FakeNotificationServer::FakeNotificationServer(const QString &busAddress)
    : connectionName(QStringLiteral("fake notifications %1").arg(quintptr(this)))
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    registered = bus.isConnected() &&
                 bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots) &&
                 bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() { QDBusConnection::disconnectFromBus(connectionName); }

uint FakeNotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    notices.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    return uint(notices.size());
}

QStringList FakeNotificationServer::GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
