#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>

// The login manager's Inhibit call on a test bus: records each call and hands out one end of a pipe as the
// lock, keeping the other end to see when every copy of the lock has been closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    struct Inhibition {
        QString what;
        QString who;
        QString why;
        QString mode;
        int watchedEnd = -1;
    };

    explicit FakeLogind(const QString &busAddress);
    ~FakeLogind() override;

    // True once the service name is owned on the bus.
    bool IsRegistered() const { return registered; }
    // Whether the lock handed out by the given call has been let go by everyone.
    bool Released(int call) const;

    QList<Inhibition> calls;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);

private:
    QString connectionName;
    bool registered = false;
};
