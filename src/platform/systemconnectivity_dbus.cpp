#include "platform/systemconnectivity.h"

#include "platform/desktopbus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>

namespace {

// NetworkManager's connectivity states.
enum : uint { connectivityNone = 1, connectivityPortal = 2, connectivityLimited = 3, connectivityFull = 4 };

} // namespace

std::optional<bool> SystemConnectivity()
{
    QDBusConnection bus = DesktopBusConnection(DesktopBus::System);
    if (!bus.isConnected())
        return std::nullopt;
    const QString manager = QStringLiteral("org.freedesktop.NetworkManager");
    QDBusMessage call =
        QDBusMessage::createMethodCall(manager, QStringLiteral("/org/freedesktop/NetworkManager"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << manager;
    // A manager that is not running is not started just to be asked.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, systemConnectivityTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    const QVariant state = properties.value(QStringLiteral("Connectivity"));
    if (state.metaType() != QMetaType::fromType<uint>())
        return std::nullopt;
    switch (state.toUInt()) {
    case connectivityNone:
    case connectivityPortal:
    case connectivityLimited:
        return false;
    case connectivityFull: {
        // Without a check of its own (switched off, or no check address configured) the manager says "full" for
        // any default route, which is all a captive portal needs.
        const auto isTrue = [&properties](const char *name) {
            const QVariant value = properties.value(QLatin1String(name));
            return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
        };
        if (isTrue("ConnectivityCheckEnabled") && isTrue("ConnectivityCheckAvailable"))
            return true;
        return std::nullopt;
    }
    default: // unknown: not checked yet, or no check at all
        return std::nullopt;
    }
}
