#pragma once

#include "app/windowservices.h"

// The window services on Qt Widgets: QDialog::exec nesting, QMessageBox, the system clipboard and browser.
class QtWindowServices : public WindowServices {
public:
    void OpenModal(ProgramWindow &window) override;
    void ShowMessageBox(const Text &text, const Text &title, BoxIcon icon) override;
    void ProcessPendingEvents() override;
    void ProcessPendingEventsExceptInput() override;
    void Wait(int milliseconds) override;
    Text ClipboardText() override;
    bool PutClipboardText(const Text &text) override;
    bool OpenAddress(const Text &address) override;
    bool IsNetworkAvailable() override;
    Text UserName() override;
    QString ProgramDirectory() override;
    QString DesktopDirectory() override;
    void RequestAttention(QWidget &window) override;
    void ShowDesktopNotice(const Text &title, const Text &text) override;
};
