#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
