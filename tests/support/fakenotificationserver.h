#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop notification service on a test bus: records every notice it is asked to show and every one it
// is asked to close, and plays the user who takes a notice's action.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // With offersActions, the service says it shows actions, as most desktops' services do.
    explicit FakeNotificationServer(const QString &busAddress, bool offersActions = false);
    ~FakeNotificationServer() override;

    bool IsRegistered() const { return registered; }

    // As the user taking the action of notice number id; the service then closes the notice, as real ones do.
    void InvokeAction(uint id, const QString &action);

    QList<Notice> notices; // a notice's number is its place in this list, from 1
    QList<uint> closeCalls;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

private:
    QString connectionName;
    bool offersActions = false;
    bool registered = false;

    void SendSignal(const QString &name, const QVariantList &arguments);
};
