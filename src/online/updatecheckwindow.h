#pragma once

#include "app/programwindow.h"

class QLabel;
class QPushButton;
class QToolBar;
struct ProgramState;

// Compares the program's version with the online update document and shows either the up-to-date message
// or UpdateNoticeWindow.
class UpdateCheckWindow : public ProgramWindow {
    Q_OBJECT
public:
    UpdateCheckWindow(WindowServices &services, ProgramState &state, QWidget *parent = nullptr);

    // Each click reads the update document anew.
    void CheckClicked();

    QLabel *productNameLabel = nullptr; // 标签_软件名
    QLabel *versionCaptionLabel = nullptr;
    QLabel *versionLabel = nullptr; // 版本号
    QToolBar *toolStrip = nullptr;
    QLabel *authorLabel = nullptr;
    QPushButton *checkButton = nullptr; // 按钮_检查更新

    // The owner of UpdateNoticeWindow: the launcher. When left null, the outermost window above this one.
    QWidget *noticeOwner = nullptr;

private:
    ProgramState &state;
};
