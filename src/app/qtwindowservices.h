#pragma once

#include "app/windowservices.h"
#include "net/networktest.h"
#include "settings/filelocations.h"

// The window services on Qt Widgets: QDialog::exec nesting, QMessageBox, the system clipboard and browser.
class QtWindowServices : public WindowServices {
public:
    QtWindowServices();
    void OpenModal(ProgramWindow &window) override;
    void ShowMessageBox(const Text &text, const Text &title, BoxIcon icon) override;
    void ProcessPendingEvents() override;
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

    // The page and trust of the network test; the configured page unless a deployment's start says otherwise.
    NetworkTest networkTest;
    // Chosen at construction, once for the run.
    FileLocations fileLocations;
};
