#pragma once

#include <QDBusVirtualObject>
#include <QVariantMap>

#include <atomic>

// The network manager's properties on a test bus, as its GetAll answers them; or, when silent, no answer at all.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    // The properties a running manager with a working check reports, with a few of another type beside them.
    static QVariantMap Properties(uint connectivity, bool checkEnabled = true, bool checkAvailable = true);

    FakeNetworkManager(const QString &busAddress, const QVariantMap &properties, bool silent = false);
    ~FakeNetworkManager() override;

    bool IsRegistered() const { return registered; }
    int Calls() const { return calls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString connectionName;
    QVariantMap properties;
    bool silent;
    bool registered = false;
    std::atomic<int> calls{0};
};
