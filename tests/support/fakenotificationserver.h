#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop notification service on a test bus: records every notice it is asked to show.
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

    explicit FakeNotificationServer(const QString &busAddress);
    ~FakeNotificationServer() override;

    bool IsRegistered() const { return registered; }

    QList<Notice> notices;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();

private:
    QString connectionName;
    bool registered = false;
};
