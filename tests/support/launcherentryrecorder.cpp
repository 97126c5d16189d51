/*
 * Records the launcher-entry Update signals on a test bus. The recorder is a D-Bus interface proxy
 * with an empty service name, so Update signals sent at its path reach the class's own Update
 * signal. The lambda connected in the constructor turns each signal into one entry in applications
 * and one in updates.
 */
#include "support/launcherentryrecorder.h"

#include "support/privatebus.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

// The base class takes its connection in its constructor, so the connection has to be opened here,
// before any member exists. connectionName repeats the same name so the destructor can use it.
QDBusConnection Connect(const QString &address, const QString &name)
{
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

LauncherEntryRecorder::LauncherEntryRecorder(const QString &busAddress)
    : QDBusAbstractInterface(QString(), QStringLiteral("/org/kelvaro/Kelvaro/LauncherEntry"),
                             "com.canonical.Unity.LauncherEntry",
                             Connect(busAddress, QStringLiteral("launcher entry %1").arg(quintptr(this))), nullptr),
      connectionName(QStringLiteral("launcher entry %1").arg(quintptr(this)))
{
    listening = connection().isConnected() &&
                connect(this, &LauncherEntryRecorder::Update, this,
                        [this](const QString &application, const QVariantMap &properties) {
                            applications.append(application);
                            const bool visible = properties.value(QStringLiteral("progress-visible")).toBool();
                            // A visible progress keeps three significant digits: 0.25 becomes
                            // "0.25", and 1/3 becomes "0.333".
                            updates.append(visible ? QString::number(
                                                         properties.value(QStringLiteral("progress")).toDouble(), 'g', 3)
                                                   : QStringLiteral("hidden"));
                        });
    // The match rule reaches the bus before anything the test does next is sent.
    if (listening)
        connection().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus"),
                                                         QStringLiteral("GetId")));
}

LauncherEntryRecorder::~LauncherEntryRecorder() { LeaveBus(*this, connectionName, QStringLiteral("/org/kelvaro/Kelvaro/LauncherEntry")); }
