/*
 * Answers the network manager's Properties.GetAll on a test bus from a fixed map and counts each
 * GetAll it sees. The object is registered as a virtual object, so handleMessage is offered every
 * message for its path. Properties builds the usual map that tests hand to the constructor. When
 * silent, a GetAll is counted and swallowed with no reply, so the caller's own timeout is what
 * ends its wait.
 */
#include "support/fakenetworkmanager.h"

#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

QVariantMap FakeNetworkManager::Properties(uint connectivity, bool checkEnabled, bool checkAvailable)
{
    return {
        {QStringLiteral("Connectivity"), QVariant::fromValue(connectivity)},
        {QStringLiteral("ConnectivityCheckEnabled"), checkEnabled},
        {QStringLiteral("ConnectivityCheckAvailable"), checkAvailable},
        {QStringLiteral("ConnectivityCheckUri"), QStringLiteral("http://check.example/")},
        {QStringLiteral("State"), QVariant::fromValue(uint(70))},
        {QStringLiteral("Devices"),
         QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/NetworkManager/Devices/1")})},
    };
}

FakeNetworkManager::FakeNetworkManager(const QString &busAddress, const QVariantMap &properties, bool silent)
    : connectionName(QStringLiteral("fake network manager %1").arg(quintptr(this))), properties(properties),
      silent(silent)
{
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName);
    registered = bus.isConnected() &&
                 bus.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"), this) &&
                 bus.registerService(QStringLiteral("org.freedesktop.NetworkManager"));
}

FakeNetworkManager::~FakeNetworkManager() { LeaveBus(*this, connectionName, QStringLiteral("/org/freedesktop/NetworkManager")); }

// The introspection text is empty; the fake describes nothing about itself.
QString FakeNetworkManager::introspect(const QString &) const { return {}; }

bool FakeNetworkManager::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Returning false leaves every message other than GetAll unhandled by this object.
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
        message.member() != QLatin1String("GetAll"))
        return false;
    // The count goes up before the silent check, so even a silent fake shows that the client
    // asked.
    ++calls;
    if (silent)
        return true;
    // A GetAll naming any interface other than the manager's own gets an InvalidArgs error instead
    // of the map.
    if (message.arguments().value(0).toString() != QLatin1String("org.freedesktop.NetworkManager"))
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such interface")));
    else
        connection.send(message.createReply(QVariant::fromValue(properties)));
    return true;
}
