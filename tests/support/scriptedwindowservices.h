#pragma once

#include "app/programwindow.h"
#include "app/windowservices.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

// Window services for tests: records every call, answers from fields, and runs a scripted action while a
// modal window or a message box is "open" (for example: fire two timer ticks, then let it close).
class ScriptedWindowServices : public WindowServices {
public:
    struct Box {
        Text text;
        Text title;
        BoxIcon icon;
    };

    // Every call in order, as short strings: "modal:ClassName", "box:<title>", "wait:2000", "events",
    // "transfer" (the window's input held: "transfer:held"), "clipboard-get", "clipboard-put", "open:<address>",
    // "system", "network", "user", "attention:ClassName", "notice:<title>", "withdraw-notice".
    QStringList calls;
    QList<Box> boxes;
    QStringList openedWindows; // class names of the windows opened modally, in order
    QList<Text> openedAddresses;
    QList<Box> notices; // desktop notices, with the information icon
    int waitedMilliseconds = 0;

    // Answers.
    bool networkAvailable = true;
    bool systemReportsConnection = true;
    // The user closes the waiting window at once: the transfers' work runs with its cancel already given.
    bool closeDuringTransfers = false;
    Text userName = "tester";
    QString programDirectory;
    // Unset: the program directory, as in portable use.
    std::optional<QString> settingsDirectory;
    QString desktopDirectory;
    QString clipboard;
    bool clipboardWorks = true;
    bool openAddressWorks = true;

    // Run while a window is open, once per opening, in order; when the queue is empty, onModal runs (if set).
    // The window's creation handler has run before and its destroy handler runs after.
    QList<std::function<void(ProgramWindow &)>> modalActions;
    std::function<void(ProgramWindow &)> onModal;
    // Run while a message box is open, in order; when the queue is empty, onBox runs (if set).
    QList<std::function<void(const Box &)>> boxActions;
    std::function<void(const Box &)> onBox;
    // Run inside Wait and ProcessPendingEvents, if set.
    std::function<void()> onEvents;

    void OpenModal(ProgramWindow &window) override;
    void ShowMessageBox(const Text &text, const Text &title, BoxIcon icon) override;
    void ProcessPendingEvents() override;
    // Runs the work on this thread, as if the wait were instant; onEvents runs before it.
    bool WaitForTransfer(QWidget *window, bool holdsInput,
                         const std::function<void(const TransferCancel &)> &work) override;
    void Wait(int milliseconds) override;
    QString ClipboardText() override;
    bool PutClipboardText(const QString &text) override;
    bool OpenAddress(const Text &address) override;
    bool IsNetworkAvailable(const TransferCancel &cancel) override;
    bool SystemReportsConnection() override;
    Text UserName() override;
    QString ProgramDirectory() override;
    QString SettingsDirectory() override;
    QString MusicFile() override;
    QString DesktopDirectory() override;
    void RequestAttention(QWidget &window) override;
    void ShowDesktopNotice(const Text &title, const Text &text, QWidget &window) override;
    void WithdrawDesktopNotice(QWidget &window) override;

    // Counts the recorded calls that start with prefix.
    int Count(const QString &prefix) const;
};
