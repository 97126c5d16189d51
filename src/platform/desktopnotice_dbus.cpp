#include "platform/desktopnotice.h"

#include "platform/desktopbus.h"

#include <QDBusAbstractInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {

const char *const noticeInterface = "org.freedesktop.Notifications";

QDBusMessage NoticeCall(const QString &method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(noticeInterface),
                                          QStringLiteral("/org/freedesktop/Notifications"),
                                          QString::fromLatin1(noticeInterface), method);
}

} // namespace

// The service's signals. Taken from whichever connection sends them, so that listening never waits on the bus
// to look the service's owner up; each notice compares the number anyway.
class DesktopNoticeSignals : public QDBusAbstractInterface {
    Q_OBJECT
public:
    DesktopNoticeSignals(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QString(), QStringLiteral("/org/freedesktop/Notifications"), noticeInterface, bus,
                                 parent)
    {
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

struct DesktopNotice::Sent {
    QDBusConnection bus;
    // The service's number for the notification; 0 until it has answered.
    uint id = 0;
    bool withAction = false;
    bool withdrawn = false;
    // Closed by the user or the service, its action taken, or taken away by the program.
    bool gone = false;

    // Sends the notification; the action's answers are looked for from state, which lives as long as needed.
    static void Notify(const std::shared_ptr<Sent> &state, const QString &summary, const QString &body)
    {
        QStringList actions;
        if (state->withAction)
            actions << QStringLiteral("default") << QStringLiteral("显示窗口");
        QDBusMessage call = NoticeCall(QStringLiteral("Notify"));
        const QString entry = QString::fromLatin1(desktopApplicationId);
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), entry);
        // Servers may read the body as markup; a prompt such as "<下班>" must show as typed.
        call << QStringLiteral("Kelvaro") << 0u << entry << summary << body.toHtmlEscaped() << actions << hints << -1;
        const QDBusPendingCall shown = state->bus.asyncCall(call);
        if (!state->withAction)
            return;
        // Its number is needed to take it away, also after the notice object has gone.
        auto *numbered = new QDBusPendingCallWatcher(shown);
        QObject::connect(numbered, &QDBusPendingCallWatcher::finished, numbered,
                         [state](QDBusPendingCallWatcher *finished) {
                             const QDBusPendingReply<uint> reply = *finished;
                             finished->deleteLater();
                             if (!reply.isValid())
                                 return;
                             state->id = reply.value();
                             if (state->withdrawn)
                                 state->Close();
                         });
    }

    void Close()
    {
        if (!withAction || gone || id == 0)
            return;
        gone = true;
        QDBusMessage call = NoticeCall(QStringLiteral("CloseNotification"));
        call << id;
        bus.asyncCall(call);
    }
};

DesktopNotice::DesktopNotice(QObject *parent) : QObject(parent) {}

DesktopNotice::~DesktopNotice() { Withdraw(); }

void DesktopNotice::Show(const QString &summary, const QString &body)
{
    if (sent)
        return;
    QDBusConnection bus = DesktopBusConnection(DesktopBus::Session);
    if (!bus.isConnected())
        return;
    sent = std::make_shared<Sent>(Sent{.bus = bus});
    // Whether the service offers actions decides the notification; a service that answers nothing sensible
    // gets the plain one. A plain one is sent as it always was, also when no longer wanted by the time the
    // service answers; one with the action is then not sent at all.
    auto *asked = new QDBusPendingCallWatcher(bus.asyncCall(NoticeCall(QStringLiteral("GetCapabilities"))));
    connect(asked, &QDBusPendingCallWatcher::finished, asked,
            [state = sent, self = QPointer(this), summary, body](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<QStringList> capabilities = *finished;
                finished->deleteLater();
                state->withAction = capabilities.isValid() && capabilities.value().contains(QStringLiteral("actions"));
                // Not wanted any more (a notice object that has gone has withdrawn it): one with the action
                // would only be taken away again.
                if (state->withAction && (state->withdrawn || !self))
                    return;
                if (state->withAction)
                    self->Listen();
                Sent::Notify(state, summary, body);
            });
}

void DesktopNotice::Withdraw()
{
    if (!sent || sent->withdrawn)
        return;
    sent->withdrawn = true;
    sent->Close();
}

void DesktopNotice::Listen()
{
    // Listening starts before the notification is sent, so no answer to it can be missed.
    auto *listener = new DesktopNoticeSignals(sent->bus, this);
    connect(listener, &DesktopNoticeSignals::ActionInvoked, this, [this](uint id, const QString &action) {
        if (id == 0 || id != sent->id || sent->gone)
            return;
        // The service closes a notification whose action was taken.
        sent->gone = true;
        if (action == QStringLiteral("default"))
            Q_EMIT Activated();
    });
    connect(listener, &DesktopNoticeSignals::NotificationClosed, this, [this](uint id, uint) {
        if (id != 0 && id == sent->id)
            sent->gone = true;
    });
}

#include "desktopnotice_dbus.moc"
