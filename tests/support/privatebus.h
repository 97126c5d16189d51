#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QObject;

// A bus daemon of the test's own, listening on a socket in a temporary folder, with no services to start
// and every call allowed. It stops with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // The address clients connect to; empty when the daemon could not start.
    QString Address() const { return address; }

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString address;
};

// A socket that takes connections into its queue and never reads them: a bus daemon that hangs. It goes with
// the object.
class HungBus {
public:
    HungBus();
    ~HungBus();
    HungBus(const HungBus &) = delete;
    HungBus &operator=(const HungBus &) = delete;

    // The address clients connect to; empty when the socket could not listen.
    QString Address() const { return address; }

private:
    QTemporaryDir folder;
    int handle = -1;
    QString address;
};

// Takes a fake service or listener off its bus connection. Calls and signals that the bus has already queued for
// the object refer to the connection, and deleting one after the connection is gone crashes: the object leaves
// its path first, so that nothing new is queued, then what is queued goes, then the connection.
void LeaveBus(QObject &object, const QString &connectionName, const QString &path);
