#include "platform/sleepinhibitor.h"

#include "platform/desktopbus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

struct SleepInhibitor::Request {
    bool wanted = true;
    // The login manager keeps the lock until every copy of this descriptor is closed.
    int descriptor = -1;
};

SleepInhibitor::~SleepInhibitor() { Release(); }

void SleepInhibitor::Hold()
{
    if (request)
        return;
    QDBusConnection bus = DesktopBusConnection(DesktopBus::System);
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Kelvaro") << QStringLiteral("计时进行中")
         << QStringLiteral("block");
    request = std::make_shared<Request>();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [asked = request](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                         // The reply's own copy of the descriptor goes with the watcher.
                         finished->deleteLater();
                         if (asked->wanted && reply.isValid() && reply.value().isValid())
                             asked->descriptor = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                     });
}

void SleepInhibitor::Release()
{
    if (!request)
        return;
    request->wanted = false;
    if (request->descriptor >= 0)
        close(request->descriptor);
    request->descriptor = -1;
    request.reset();
}

bool SleepInhibitor::IsHeld() const { return request && request->descriptor >= 0; }
