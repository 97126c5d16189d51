#pragma once

#include <QDBusAbstractInterface>
#include <QStringList>
#include <QVariantMap>

// Listens on a test bus, as a dock does, to the launcher-entry signals the program sends, and keeps each as a
// short text: the fraction shown ("0.25") or "hidden".
class LauncherEntryRecorder : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit LauncherEntryRecorder(const QString &busAddress);
    ~LauncherEntryRecorder() override;

    bool IsListening() const { return listening; }

    QStringList updates;
    // Every application id the signals named.
    QStringList applications;

Q_SIGNALS:
    void Update(const QString &application, const QVariantMap &properties);

private:
    QString connectionName;
    bool listening = false;
};
