#pragma once

#include <QObject>
#include <QString>

#include <memory>

// The id under which the program's desktop entry and icon are installed.
inline constexpr const char *desktopApplicationId = "org.kelvaro.Kelvaro";

// One notification through the session's notification service, sent without waiting for the service;
// nothing happens where there is none. Where the service offers actions, the notification offers its default
// action (in most shells, a click on it) and Activated is sent when the user takes it; such a notification is
// withdrawn with this object. Where it offers none, the notification is plain and left to the service.
class DesktopNotice : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotice(QObject *parent = nullptr);
    ~DesktopNotice() override;

    // Shows summary and body, both plain text; once per object.
    void Show(const QString &summary, const QString &body);
    // Takes the notification away unless the user has closed it or taken its action already; one still on its
    // way to the service is taken away when the service has shown it.
    void Withdraw();

Q_SIGNALS:
    void Activated();

private:
    // Follows the service's answers to the notification: its action taken, or closed.
    void Listen();

    // What is known of the notification; it outlives this object while an answer is on its way.
    struct Sent;
    std::shared_ptr<Sent> sent;
};
